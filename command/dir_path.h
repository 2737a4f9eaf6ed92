// The path of a DIR command: which directory below a drive's root it names,
// and which entries of it are to be shown. Names match as DOS matches them:
// the exact name first, else one that differs only in case.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "fd/fd.h"

namespace glimmon::command {

struct DirTarget {
  std::vector<std::string> parts;  // directories below the root, "." and ".." resolved
  std::string pattern = "*.*";     // the entries to show
};

// The target of `spec` (the path after any drive letter) on the drive whose
// root is `root_fd`: a last part that names a directory is listed whole,
// any other last part is the pattern.
DirTarget ResolveSpec(int root_fd, std::string_view spec);

// Opens the directory of `parts` below `root_fd` and sets `shown` to its path
// as a header shows it (code page 437, backslashes); closed when not found.
Fd OpenPath(int root_fd, const std::vector<std::string>& parts, std::string& shown);

}  // namespace glimmon::command
