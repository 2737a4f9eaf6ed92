#include "platform/drive_binding.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fd/fd.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace glimmon {
namespace {

bool CanList(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsOpen()) return false;
  DIR* dir = ::fdopendir(fd.Get());
  if (!dir) return false;
  fd.Release();
  errno = 0;
  bool read = ::readdir(dir) != nullptr || errno == 0;
  int err = errno;
  ::closedir(dir);
  errno = err;
  return read;
}

}  // namespace

bool BindDriveC(const std::string& path, std::string& error) {
  if (!CanList(path)) {
    error = "cannot read directory " + path + ": " + ReasonText(errno);
    return false;
  }
  // Absolute for the interpreter, which lists from its own folder; a
  // current folder removed while the shell stood in it has no path.
  std::string absolute = path;
  if (!path.starts_with('/')) {
    std::string folder = CurrentFolderText();
    if (!folder.starts_with('/')) {
      error = "cannot list " + path + " in " + folder;
      return false;
    }
    absolute = folder + "/" + path;
  }
  if (::setenv(kDriveCBinding, absolute.c_str(), 1) != 0) {
    error = "cannot bind " + path + " to drive C: " + ReasonText(errno);
    return false;
  }
  return true;
}

}  // namespace glimmon
