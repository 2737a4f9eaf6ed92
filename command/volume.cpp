#include "command/volume.h"

#include <dirent.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "command/listing_names.h"
#include "command/listing_lines.h"

namespace glimmon::command {
namespace {

// udev names label links with \xHH for unsafe bytes.
std::string DecodeUdev(const char* s) {
  std::string out;
  for (size_t i = 0; s[i]; ++i) {
    unsigned v;
    if (s[i] == '\\' && s[i + 1] == 'x' && std::sscanf(s + i + 2, "%2x", &v) == 1 &&
        s[i + 2] && s[i + 3]) {
      out.push_back(static_cast<char>(v));
      // With the loop's own ++i this passes all four characters, so "\x20" becomes one space.
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Where the file system cannot tell its label itself, udev's links name it.
std::string LabelFromUdev(dev_t dev) {
  std::string found;
  DIR* d = opendir("/dev/disk/by-label");
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    struct stat st;
    // Flag 0 follows the link, so st describes the device node behind it.
    if (e->d_name[0] == '.' || fstatat(dirfd(d), e->d_name, &st, 0) != 0) continue;
    if (S_ISBLK(st.st_mode) && st.st_rdev == dev) {
      found = DecodeUdev(e->d_name);
      break;
    }
  }
  closedir(d);
  return found;
}

// The report writes the label and the serial number on one line within its
// 76-column rule, as the 11-character labels of DOS always fitted. A longer
// label (a mapped folder's path, a long file system label) keeps its end,
// the part that tells folders apart, from a folder's boundary where it can.
constexpr size_t kLabelWidth = 21;

std::string Shortened(const std::string& label) {
  if (label.size() <= kLabelWidth) return label;
  std::string_view tail = std::string_view(label).substr(label.size() - (kLabelWidth - 3));
  size_t slash = tail.find('/');
  if (slash != std::string_view::npos && slash + 1 < tail.size()) tail.remove_prefix(slash);
  return "..." + std::string(tail);
}

}  // namespace

Volume ReadVolume(int root_fd) {
  Volume v;
#ifdef FS_IOC_GETFSLABEL
  char label[FSLABEL_MAX + 1] = {};
  if (ioctl(root_fd, FS_IOC_GETFSLABEL, label) == 0) {
    v.label.assign(label, strnlen(label, FSLABEL_MAX));
  } else
#endif
  {
    struct stat st;
    if (fstat(root_fd, &st) == 0) v.label = LabelFromUdev(st.st_dev);
  }
  struct statfs fs;
  if (fstatfs(root_fd, &fs) == 0) {
    uint32_t parts[2];
    static_assert(sizeof fs.f_fsid == sizeof parts);
    std::memcpy(parts, &fs.f_fsid, sizeof parts);
    // Both halves of the file system id are folded into 32 bits.
    v.serial = parts[0] ^ parts[1];
  }
  return v;
}

uint64_t FreeBytes(int fd) {
  struct statvfs vfs;
  if (fstatvfs(fd, &vfs) != 0) return 0;
  // f_bavail counts f_frsize units and leaves out blocks reserved for root.
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

void AppendVolumeLines(std::string& out, char drive, const Volume& volume) {
  dirlisting::AppendVolumeLines(out, drive, volume.label.empty() ? "" : Shortened(ToCp437(volume.label)),
                                volume.serial);
}

}  // namespace glimmon::command
