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

void GrowingFile::Split(const LineSink& sink, bool rest) {
  size_t begin = 0;
  for (;;) {
    size_t lf = pending_.find('\n', begin);
    if (lf == std::string::npos) break;
    size_t len = lf - begin;
    if (len > 0 && pending_[begin + len - 1] == '\r') --len;
    sink(std::string_view(pending_).substr(begin, len));
    begin = lf + 1;
  }
  pending_.erase(0, begin);
  if (rest && !pending_.empty()) {
    size_t len = pending_.size();
    if (pending_[len - 1] == '\r') --len;
    sink(std::string_view(pending_).substr(0, len));
    pending_.clear();
  }
}

void GrowingFile::ReadLines(const LineSink& sink) { Read(sink, false); }

void GrowingFile::Read(const LineSink& sink, bool last) {
  Step([&] {
    if (!Open(last)) return;
    TakeNews();  // before reading, so no growth goes unseen
    for (;;) {
      size_t had = pending_.size();
      pending_.resize(had + kChunk);
      ssize_t n;
      do n = ::read(fd_.Get(), pending_.data() + had, kChunk);
      while (n < 0 && errno == EINTR);
      pending_.resize(had + static_cast<size_t>(n > 0 ? n : 0));
      if (n < 0) RaiseErrno("read " + name_);
      if (n == 0) break;
      Split(sink, false);
    }
  });
}

void GrowingFile::ReadRest(const LineSink& sink) {
  Read(sink, true);
  Split(sink, true);
}

GrowingFile::~GrowingFile() { CloseAside(std::move(growth_)); }

void GrowingFile::Restart() {
  CloseAside(std::move(growth_));
  fd_.Reset();
  pending_.clear();
  refused_ = false;
}

}  // namespace glimmon
