#include "command/dir_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command/listing_names.h"
#include "command/drives.h"
#include "command/layout.h"
#include "command/listing.h"
#include "command/output.h"
#include "command/pager.h"
#include "command/volume.h"
#include "command/walk.h"
#include "fd/fd.h"

namespace glimmon::command {
namespace {

int OpenDir(int at, const char* name) {
  return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A path component as DOS reads it: the exact name first, else the first
// name (in byte order) that equals it without regard to case.
Fd OpenComponent(int at, const std::string& wanted, std::string& actual) {
  actual = wanted;
  int fd = OpenDir(at, wanted.c_str());
  if (fd >= 0 || errno != ENOENT) return Fd(fd);
  int scan = openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = scan >= 0 ? fdopendir(scan) : nullptr;
  if (!d) {
    if (scan >= 0) close(scan);
    return Fd();
  }
  std::string best;
  while (dirent* e = readdir(d))
    if (strcasecmp(e->d_name, wanted.c_str()) == 0 && (best.empty() || best > e->d_name))
      best = e->d_name;
  closedir(d);
  if (best.empty()) return Fd();
  actual = best;
  return Fd(OpenDir(at, best.c_str()));
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::vector<std::string> SplitPath(std::string_view path, bool& trailing_separator) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  trailing_separator = cur.empty();
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// "." and ".." taken away by name, never above the drive's root.
std::vector<std::string> Normalise(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const std::string& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(p);
  }
  return out;
}

bool ByteOrderLocale() {
  const char* name = std::setlocale(LC_COLLATE, nullptr);
  if (!name) return true;
  std::string n = name;
  return n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0;
}

}  // namespace

int RunDir(std::string_view arguments, int out_fd) {
  ListingConfig config;
  if (auto error = ParseDirArguments(arguments, config.options)) {
    WriteError(*error);
    return 1;
  }
  const DirOptions& options = config.options;
  config.format = options.bare ? Format::kBare : options.wide ? Format::kWide : Format::kFull;
  config.byte_order = ByteOrderLocale();

  std::string_view spec = options.spec;
  char letter = 'C';  // every drive's current directory is its root; C: is current
  if (spec.size() >= 2 && spec[1] == ':') {
    letter = static_cast<char>(spec[0] >= 'a' && spec[0] <= 'z' ? spec[0] - 'a' + 'A' : spec[0]);
    spec.remove_prefix(2);
  }
  config.drive = letter;
  DriveMap drives = SystemDrives();
  Fd root;
  if (letter >= 'A' && letter <= 'Z' && drives[letter - 'A']) {
    const char* path = drives[letter - 'A']->c_str();
    root = Fd(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A root that may be searched but not read is still a drive: its
    // listing shows it as unreadable, and paths below it still open.
    if (root.Get() < 0 && errno == EACCES) root = Fd(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (root.Get() < 0) {
    WriteError("Invalid drive specification");
    return 1;
  }

  bool trailing = true;
  std::vector<std::string> parts = SplitPath(spec, trailing);
  std::string pattern = "*.*";
  if (!trailing && !parts.empty() && parts.back() != "." && parts.back() != "..") {
    // The last part names a directory to list, or the entries to show.
    std::vector<std::string> dirs = Normalise({parts.begin(), parts.end() - 1});
    bool is_dir = false;
    if (!HasWildcard(parts.back())) {
      Fd at(dup(root.Get()));
      std::string actual;
      for (const std::string& d : dirs) {
        at = OpenComponent(at.Get(), d, actual);
        if (at.Get() < 0) break;
      }
      is_dir = at.Get() >= 0 && OpenComponent(at.Get(), parts.back(), actual).Get() >= 0;
    }
    if (!is_dir) {
      pattern = parts.back();
      parts = dirs;
    }
  }
  parts = Normalise(parts);
  config.pattern = NamePattern(pattern);

  Output out(out_fd);
  Pager page(out, out_fd, options.pause);
  if (config.format != Format::kBare) {
    std::string lines;
    AppendVolumeLines(lines, letter, ReadVolume(root.Get()));
    lines.append(kEol);
    page.Write(lines);
  }

  auto start = std::make_shared<DirNode>();
  Fd dir(dup(root.Get()));
  for (const std::string& part : parts) {
    std::string actual;
    dir = OpenComponent(dir.Get(), part, actual);
    if (dir.Get() < 0) {
      out.Flush();
      WriteError("Path not found");
      return 1;
    }
    std::string shown = ToCp437(actual);
    if (!start->path.empty()) start->path.push_back('\\');
    start->path.append(shown);
  }
  struct stat st, up;
  if (fstat(dir.Get(), &st) != 0) {
    out.Flush();
    WriteError("Path not found");
    return 1;
  }
  start->drive_root = parts.empty();
  start->dev = st.st_dev;
  start->ino = st.st_ino;
  start->mtime = st.st_mtim.tv_sec;
  start->parent_mtime = fstatat(dir.Get(), "..", &up, 0) == 0 ? up.st_mtim.tv_sec : st.st_mtim.tv_sec;
  config.device = st.st_dev;
  const uint64_t free_bytes = FreeBytes(dir.Get());
  start->fd = dir.Release();

  uint64_t printed = 0;
  const bool all = config.pattern.MatchesAll();
  WalkTotals totals = Walk(config, start, WalkThreads(), [&](DirNode& node) {
    if (!node.error.empty()) {
      out.Flush();
      WriteError(node.error);
    }
    if (config.format == Format::kBare || all || node.shown || node.unreadable) {
      page.Write(node.block);
      if (config.format != Format::kBare && options.recurse) page.Write(kEol);
      ++printed;
    }
    return !out.Failed();
  });

  std::string tail;
  int status = 0;
  if (!out.Failed() && !all && totals.shown == 0) {
    if (config.format != Format::kBare && printed == 0) {
      AppendHeader(tail, letter, start->path);
      tail.append(kEol);
    }
    page.Write(tail);
    out.Flush();
    WriteError("File not found");
    status = 1;
  } else if (config.format != Format::kBare) {
    if (options.recurse) {
      tail.append(kEol);
      tail.append("     Total files listed:");
      tail.append(kEol);
      AppendSummary(tail, totals.files, totals.bytes);
    }
    AppendFree(tail, free_bytes);
    page.Write(tail);
  }
  out.Flush();
  if (out.Failed()) {
    char text[128];
    WriteError(std::string("Write failure: ") + strerror_r(out.Error(), text, sizeof text));
    return 1;
  }
  return status;
}

}  // namespace glimmon::command
