#include "platform/follow.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/aside.h"
#include "platform/errors.h"
#include "platform/step.h"

namespace glimmon {
namespace {
constexpr size_t kChunk = 1 << 16;
}  // namespace

bool GrowingFile::Open(bool last) {
  if (fd_.IsOpen()) return true;
  if (refused_) return false;
  Fd fd(::open(name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsOpen()) {
    if (errno == ENOENT) return false;  // not written yet
    // At a low limit of open files the descriptors that start the command
    // may still be open; once it has ended they are not.
    if (errno == EMFILE && !last) return false;
    refused_ = true;
    RaiseErrno("open " + name_);
  }
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    refused_ = true;
    Raise(kPathFileAccessError, name_ + " is not a file this run's command wrote");
  }
  fd_ = std::move(fd);
  WatchGrowth();
  return true;
}

// Watches the very file opened (through its descriptor's name in /proc),
// never whatever later stands under its name. Without /proc or inotify the
// file is read at the caller's pace alone.
void GrowingFile::WatchGrowth() {
  Fd growth(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!growth.IsOpen()) return;
  const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
  if (::inotify_add_watch(growth.Get(), self.c_str(), IN_MODIFY) < 0) return;
  growth_ = std::move(growth);
}

// The events only say that there is news; what is new is read from the file.
void GrowingFile::TakeNews() {
  if (!growth_.IsOpen()) return;
  alignas(inotify_event) char events[4096];
  while (::read(growth_.Get(), events, sizeof events) > 0) {
  }
}

// Room to read into at the buffer's end: what is left of a line (never
// more, once whole lines are handed on) moves to the front, and a line
// longer than the buffer doubles it.
void GrowingFile::MakeRoom() {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ < size_) return;
  const size_t size = size_ ? 2 * size_ : kChunk;
  auto bigger = std::make_unique_for_overwrite<char[]>(size);  // nothing cleared that a read overwrites
  if (end_) std::memcpy(bigger.get(), buffer_.get(), end_);
  buffer_ = std::move(bigger);
  size_ = size;
}

void GrowingFile::ReadLines(const BlockSink& sink) { Read(sink, false); }

void GrowingFile::Read(const BlockSink& sink, bool last) {
  Step([&] {
    if (!Open(last)) return;
    TakeNews();  // before reading, so no growth goes unseen
    for (;;) {
      MakeRoom();
      ssize_t n;
      do n = ::read(fd_.Get(), buffer_.get() + end_, size_ - end_);
      while (n < 0 && errno == EINTR);
      if (n < 0) RaiseErrno("read " + name_);
      if (n == 0) break;
      // Only the bytes just read can end a line: those before hold none.
      const void* lf = ::memrchr(buffer_.get() + end_, '\n', static_cast<size_t>(n));
      end_ += static_cast<size_t>(n);
      if (!lf) continue;
      const char* from = buffer_.get() + begin_;
      const size_t whole = static_cast<size_t>(static_cast<const char*>(lf) - from) + 1;
      begin_ += whole;
      if (begin_ == end_) begin_ = end_ = 0;
      sink(std::string_view(from, whole));
    }
  });
}

void GrowingFile::ReadRest(const BlockSink& sink) {
  Read(sink, true);
  if (begin_ == end_) return;
  const std::string_view rest(buffer_.get() + begin_, end_ - begin_);
  begin_ = end_ = 0;
  sink(rest);
}

GrowingFile::~GrowingFile() { CloseAside(std::move(growth_)); }

void GrowingFile::Restart() {
  CloseAside(std::move(growth_));
  fd_.Reset();
  begin_ = end_ = 0;
  refused_ = false;
}

}  // namespace glimmon
