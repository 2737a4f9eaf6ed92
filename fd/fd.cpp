/*
 * Closes a descriptor when another replaces it, and repeats write(2) until the buffer is taken or
 * an error ends it.
 */
#include "fd/fd.h"

#include <unistd.h>

#include <cerrno>

namespace glimmon {

void Fd::Reset(int fd) noexcept {
  // Resetting to the descriptor already held must not close it.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

int WriteAll(int fd, const void* data, size_t length) noexcept {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = ::write(fd, p, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // nothing taken: give up rather than spin
    p += n;
    length -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace glimmon
