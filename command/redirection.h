// "> FILE" and ">> FILE" on a command line. The output never goes through
// a name that is not a regular file: a symbolic link, FIFO, device or
// directory is refused (and never opened, so nothing blocks on it).
#pragma once
#include <string>
#include <vector>

#include "fd/fd.h"

namespace glimmon::command {

struct Redirection {
  std::string file;  // as typed (a DOS name)
  bool append = false;
};

// Takes every "> FILE" and ">> FILE" out of `line` (outside double quotes);
// false when one names no file.
bool TakeRedirections(std::string& line, std::vector<Redirection>& found);

// A DOS file name to a Linux path: drive letters map as for DIR, and the
// backslash separates directories. Empty for a drive that is not mapped.
std::string LinuxPath(const std::string& name);

// Opens the target: ">" replaces a regular file by a fresh one, ">>"
// appends to a regular file (creating it when missing). On failure returns
// a closed Fd with errno set (ELOOP for a link, ENXIO for a FIFO or device,
// EISDIR for a directory, or the error met).
Fd OpenRedirection(const std::string& path, bool append);

}  // namespace glimmon::command
