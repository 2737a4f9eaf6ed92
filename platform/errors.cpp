/*
 * Turns a failed system call's errno into a run-time error number and throws it with a message
 * naming the operation.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace glimmon {

int ErrorFromErrno(int err) {
  struct Row { int err; int number; };
  static constexpr Row kTable[] = {
      {ENOENT, kFileNotFound},        {EACCES, kPermissionDenied},
      {EPERM, kPermissionDenied},     {EROFS, kPermissionDenied},
      {ENOSPC, kDiskFull},            {EMFILE, kTooManyFiles},
      {ENFILE, kTooManyFiles},        {ENAMETOOLONG, kBadFileName},
      {ENOTDIR, kPathNotFound},       {EISDIR, kPathFileAccessError},
      {EIO, kDeviceIoError},
  };
  for (const Row& row : kTable)
    if (row.err == err) return row.number;
  // An errno without a row becomes 75, such as ELOOP from opening a link with O_NOFOLLOW.
  return kPathFileAccessError;
}

void Raise(int number, const std::string& detail) { throw RuntimeError(number, detail); }

void RaiseErrno(const std::string& operation) {
  // Saved first, because building the message can change errno.
  int err = errno;
  Raise(ErrorFromErrno(err), operation + ": " + std::strerror(err));
}

}  // namespace glimmon
