#include "platform/drive_binding.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fd/fd.h"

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
  std::error_code ec;
  std::filesystem::path absolute;
  if (CanList(path)) {
    absolute = std::filesystem::absolute(path, ec);
    if (!ec && ::setenv(kDriveCBinding, absolute.c_str(), 1) == 0) return true;
    if (!ec) ec.assign(errno, std::generic_category());
    errno = ec.value();
  }
  error = "cannot read directory " + path + ": " + std::strerror(errno);
  return false;
}

}  // namespace glimmon
