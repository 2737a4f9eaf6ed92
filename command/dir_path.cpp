/*
 * Resolves a typed path below a drive's root, opening one component at a time from the descriptor
 * of the one before. ResolveSpec decides whether the last component is a directory to list or a
 * name pattern; OpenPath then opens the directories and builds the path to show, spelled as on
 * disk. Both look names up through OpenComponent, so they match by the same rules.
 */
#include "command/dir_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>

#include "command/listing_names.h"

namespace glimmon::command {
namespace {

// A component that is a symbolic link fails to open instead of being followed.
Fd OpenDir(int at, const char* name) {
  return Fd(openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A path component as DOS reads it: the exact name first, else the first
// name (in byte order) that equals it without regard to case.
Fd OpenComponent(int at, const std::string& wanted, std::string& actual) {
  actual = wanted;
  Fd exact = OpenDir(at, wanted.c_str());
  // Only a missing name leads to the scan; any other error, such as a plain file of that name,
  // ends the lookup.
  if (exact.IsOpen() || errno != ENOENT) return exact;
  // Opening "." anew gives the scan its own read position, which a dup would share with `at`;
  // closedir then leaves `at` open.
  int scan = openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = scan >= 0 ? fdopendir(scan) : nullptr;
  if (!d) {
    Fd unused(scan);
    return Fd();
  }
  std::string best;
  while (dirent* e = readdir(d))
    if (strcasecmp(e->d_name, wanted.c_str()) == 0 && (best.empty() || best > e->d_name))
      best = e->d_name;
  closedir(d);
  if (best.empty()) return Fd();
  actual = best;
  return OpenDir(at, best.c_str());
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
  // Also true for an empty path or a lone separator: "\DOS\" gives DOS and true, "\DOS" gives DOS
  // and false.
  trailing_separator = cur.empty();
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// "." and ".." taken away by name, never above the drive's root.
std::vector<std::string> Normalise(const std::vector<std::string>& parts) {
  // Works on the text alone: A, .., .., B becomes B, whether or not A exists.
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

bool IsDirectory(int root_fd, const std::vector<std::string>& dirs, const std::string& last) {
  // A duplicate, so that replacing `at` leaves the caller's descriptor open.
  Fd at(dup(root_fd));
  std::string actual;
  for (const std::string& d : dirs) {
    at = OpenComponent(at.Get(), d, actual);
    if (!at.IsOpen()) return false;
  }
  return OpenComponent(at.Get(), last, actual).IsOpen();
}

}  // namespace

DirTarget ResolveSpec(int root_fd, std::string_view spec) {
  DirTarget target;
  bool trailing = true;
  target.parts = SplitPath(spec, trailing);
  std::vector<std::string>& parts = target.parts;
  if (!trailing && !parts.empty() && parts.back() != "." && parts.back() != "..") {
    std::vector<std::string> dirs = Normalise({parts.begin(), parts.end() - 1});
    // "\DOS\*.EXE" lists DOS with the pattern *.EXE. "\DOS" is listed itself if it opens as a
    // directory, otherwise DOS becomes a pattern in the root.
    if (HasWildcard(parts.back()) || !IsDirectory(root_fd, dirs, parts.back())) {
      // Copied before `parts`, which holds it, is replaced.
      target.pattern = parts.back();
      parts = dirs;
    }
  }
  parts = Normalise(parts);
  return target;
}

Fd OpenPath(int root_fd, const std::vector<std::string>& parts, std::string& shown) {
  shown.clear();
  Fd dir(dup(root_fd));
  for (const std::string& part : parts) {
    std::string actual;
    dir = OpenComponent(dir.Get(), part, actual);
    if (!dir.IsOpen()) return dir;
    if (!shown.empty()) shown.push_back('\\');
    AppendCp437(shown, actual);
  }
  return dir;
}

}  // namespace glimmon::command
