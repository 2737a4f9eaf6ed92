/*
 * Turns an errno or a caught exception into an error number or words for the user. RaiseErrno
 * looks up both number and reason and throws them through Raise as one RuntimeError; PlainWords
 * draws on the same reason text.
 */
#include "platform/errors.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <new>
#include <system_error>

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
  // An errno without a row, such as ELOOP from opening a link with O_NOFOLLOW, becomes 75.
  return kPathFileAccessError;
}

std::string ReasonText(int err) {
  rlimit limit{};
  // EMFILE is the per-process limit, so the soft limit is named: 256 gives "the limit of open
  // files, 256, is too low".
  if (err == EMFILE && ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return "the limit of open files, " + std::to_string(limit.rlim_cur) + ", is too low";
  return std::strerror(err);
}

std::string PlainWords(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) || dynamic_cast<const std::length_error*>(&failure))
    return "out of memory";
  // In these two categories the code is an errno that ReasonText can read; other categories number
  // errors their own way.
  if (const auto* system = dynamic_cast<const std::system_error*>(&failure);
      system && (system->code().category() == std::generic_category() ||
                 system->code().category() == std::system_category()))
    return "the system refused a resource: " + ReasonText(system->code().value());
  return "an internal error ended the program";
}

void Raise(int number, const std::string& detail, std::string reason) {
  throw RuntimeError(number, detail, std::move(reason));
}

void RaiseErrno(const std::string& operation) {
  // Copied first, since the calls made by ReasonText may change errno.
  int err = errno;
  std::string reason = ReasonText(err);
  Raise(ErrorFromErrno(err), operation + ": " + reason, reason);
}

}  // namespace glimmon
