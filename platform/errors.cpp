#include "platform/errors.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace glimmon {

int ErrorFromErrno(int err) {
  struct Row { int err; int number; };
  static constexpr Row kTable[] = {
      {ENOENT, kFileNotFound},        {EACCES, kPermissionDenied},
      {EPERM, kPermissionDenied},     {EROFS, kPermissionDenied},
      {ENOSPC, kDiskFull},            {EMFILE, kTooManyFiles},
      // A quota or a file-size limit leaves no room, as a full disk does.
      {EDQUOT, kDiskFull},            {EFBIG, kDiskFull},
      {ENFILE, kTooManyFiles},        {ENAMETOOLONG, kBadFileName},
      {ENOTDIR, kPathNotFound},       {EISDIR, kPathFileAccessError},
      {EIO, kDeviceIoError},
  };
  for (const Row& row : kTable)
    if (row.err == err) return row.number;
  return kPathFileAccessError;
}

void Raise(int number, const std::string& detail, std::string reason) {
  throw RuntimeError(number, detail, std::move(reason));
}

void RaiseErrno(const std::string& operation) {
  int err = errno;
  Raise(ErrorFromErrno(err), operation + ": " + std::strerror(err), std::strerror(err));
}

}  // namespace glimmon
