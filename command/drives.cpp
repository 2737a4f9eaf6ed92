/*
 * Turns the text of mountinfo and the environment into a table of 26 optional directories.
 * BlockMounts parses the mounts and puts each to a DriveTest; MapDrives sorts those that pass,
 * drops repeated devices, deals out letters from D and lets the environment override the result.
 * MapDrives reaches the system only through the two functions it is given, and SystemDrives
 * supplies the real ones. No mapping is kept between calls.
 */
#include "command/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace glimmon::command {
namespace {

// mountinfo writes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // "\040" becomes 0*64 + 4*8 + 0 = 32, a blank. A backslash without three octal digits after it
    // is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() &&
        std::all_of(s.begin() + i + 1, s.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; })) {
      out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string DriveVariable(char letter) { return std::string("GLIMMON_DRIVE_") + letter; }

struct Mount {
  std::string point;
  unsigned major = 0, minor = 0;
};

std::vector<Mount> BlockMounts(std::string_view text, const DriveTest& is_drive) {
  std::vector<Mount> mounts;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    auto dash = std::find(f.begin(), f.end(), "-");
    // The number of optional fields before "-" varies, so the source is found from the dash: in
    // "29 1 8:1 / /data rw shared:5 - ext4 /dev/sda1 rw" it is two fields on, /dev/sda1.
    if (f.size() < 5 || dash == f.end() || f.end() - dash < 3) continue;
    Mount m;
    if (std::sscanf(f[2].c_str(), "%u:%u", &m.major, &m.minor) != 2) continue;
    m.point = Unescape(f[4]);
    if (is_drive(m.major, m.minor, Unescape(*(dash + 2)), m.point)) mounts.push_back(m);
  }
  return mounts;
}

bool IsDriveMount(unsigned major, unsigned minor, const std::string& source,
                  const std::string& point) {
  // The mount point itself is looked at last, and only for block devices:
  // a network or FUSE mount whose server is gone would hang the stat, and
  // with it every command.
  struct stat st;
  // Testing the source itself also finds file systems such as btrfs, which sit on a block device
  // but report an anonymous device number.
  bool block = source.compare(0, 5, "/dev/") == 0 && stat(source.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
  if (!block && major != 0) {  // major 0: anonymous devices (tmpfs, proc, overlay, NFS, FUSE...)
    std::string sys = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    block = access(sys.c_str(), F_OK) == 0;
  }
  return block && stat(point.c_str(), &st) == 0 && S_ISDIR(st.st_mode);  // not bind-mounted files
}

}  // namespace

DriveMap MapDrives(std::string_view mountinfo, const EnvLookup& env, const DriveTest& is_drive) {
  DriveMap map;
  map['C' - 'A'] = "/";
  std::vector<Mount> mounts = BlockMounts(mountinfo, is_drive);
  std::stable_sort(mounts.begin(), mounts.end(),
                   [](const Mount& a, const Mount& b) { return a.point < b.point; });
  // A file system mounted at several places is one drive; the root's own
  // device is drive C.
  std::set<std::pair<unsigned, unsigned>> seen;
  // Entered before any letter is dealt, or "/" itself would sort first and take D as well.
  for (const Mount& m : mounts)
    if (m.point == "/") seen.insert({m.major, m.minor});
  int letter = 'D' - 'A';
  // With /data and /mnt both on 8:2 and /srv on 8:3, D is /data and E is /srv.
  for (const Mount& m : mounts) {
    if (letter >= 26) break;
    if (!seen.insert({m.major, m.minor}).second) continue;
    map[letter++] = m.point;
  }
  for (int i = 0; i < 26; ++i) {
    // Done after the letters are dealt, so an override replaces or clears its own slot and shifts
    // no other letter.
    if (const char* v = env(DriveVariable(static_cast<char>('A' + i)).c_str())) {
      if (*v)
        map[i] = v;
      else
        map[i].reset();
    }
  }
  return map;
}

std::optional<std::string> MappedFolder(char letter, const EnvLookup& env) {
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const char* value = env(DriveVariable(letter).c_str());
  if (!value || !*value) return std::nullopt;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(value, ec);
  std::string folder = ec ? std::string(value) : absolute.lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

DriveMap SystemDrives() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return MapDrives(text.str(), [](const char* n) { return std::getenv(n); }, IsDriveMount);
}

}  // namespace glimmon::command
