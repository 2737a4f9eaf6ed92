// File descriptors: one owner each, and writes that finish.
#pragma once
#include <cstddef>
#include <string_view>

namespace glimmon {

// Owns a descriptor and closes it when it goes; -1 is none.
class Fd {
 public:
  explicit Fd(int fd = -1) noexcept : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }

  int Get() const noexcept { return fd_; }
  bool IsOpen() const noexcept { return fd_ >= 0; }
  int Release() noexcept {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the one held and takes `fd`.
  void Reset(int fd = -1) noexcept;

 private:
  int fd_;
};

// Writes all `length` bytes, again after a signal or a short write.
// Returns 0, or the errno of the write that failed. Async-signal-safe.
int WriteAll(int fd, const void* data, size_t length) noexcept;
inline int WriteAll(int fd, std::string_view bytes) noexcept {
  return WriteAll(fd, bytes.data(), bytes.size());
}

}  // namespace glimmon
