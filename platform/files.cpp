#include "platform/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "fd/fd.h"
#include "platform/aside.h"
#include "platform/cleanup.h"
#include "platform/errors.h"
#include "platform/file_port.h"
#include "platform/step.h"

namespace glimmon {
namespace {

// A smaller file is freed faster than a thread starts.
constexpr off_t kCloseAsideSize = off_t{1} << 20;

// A large file about to lose its name, held so that freeing its pages
// happens in CloseAside rather than in the unlink or rename. O_PATH opens
// nothing: no link is followed and no FIFO is waited on.
Fd HoldLarge(const std::string& name) {
  Fd held(::open(name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (held.IsOpen() && (::fstat(held.Get(), &st) != 0 || st.st_size < kCloseAsideSize)) held.Reset();
  return held;
}

constexpr size_t kReadBuffer = 1 << 20;  // grows for a longer line
constexpr size_t kWriteBuffer = 1 << 16;

[[noreturn]] void RaiseNotRegular(const std::string& name, const std::string& operation) {
  Raise(kPathFileAccessError, operation + ": not a regular file", name + " is not a regular file");
}

// Fails unless `name` is absent or a regular file (never followed).
void RequireRegularOrAbsent(const std::string& name, const std::string& operation) {
  struct stat st;
  if (Files().Lstat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    RaiseErrno(operation);
  }
  if (!S_ISREG(st.st_mode)) RaiseNotRegular(name, operation);
}

// A fresh name beside `name`: ".NAME.xxxxxx" in the same folder, so that
// the rename stays within one file system.
std::string FreshName(const std::string& name) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  unsigned char random[6];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    static unsigned counter = 0;
    unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
    for (unsigned char& r : random) r = static_cast<unsigned char>(seed >>= 3);
  }
  std::string out = folder + "." + base + ".";
  for (unsigned char r : random) out += kChars[r % (sizeof kChars - 1)];
  return out;
}

// The name as the signal-time cleanup needs it, whatever the working
// folder is by then.
std::string Absolute(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return name;
  return std::string(cwd) + "/" + name;
}

}  // namespace

TextReader::TextReader(std::string name, FileIdentity expected) : name_(std::move(name)) {
  Step([&] {
    const std::string operation = "open " + name_;
    // Not even opened unless it is a regular file: opening a device can
    // act on it, and a FIFO can wait for ever.
    struct stat st;
    if (Files().Lstat(name_.c_str(), &st) != 0) RaiseErrno(operation);
    if (!S_ISREG(st.st_mode)) RaiseNotRegular(name_, operation);
    int fd = Files().Open(name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) RaiseErrno(operation);
    // What was opened is checked again: the name may have changed since.
    if (Files().Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      Files().Close(fd);
      RaiseNotRegular(name_, operation);
    }
    if (expected.Known() && (st.st_dev != expected.device || st.st_ino != expected.inode)) {
      Files().Close(fd);
      Raise(kPathFileAccessError, operation + ": not the file this run wrote",
            name_ + " is not the file this run wrote");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      const int err = errno;
      Files().Close(fd);
      errno = err;
      RaiseErrno(operation);
    }
    fd_ = fd;
  });
  if (fd_ >= 0) buffer_.resize(kReadBuffer);
}

TextReader::~TextReader() { Close(); }

void TextReader::Close() {
  if (fd_ >= 0) Files().Close(fd_);
  fd_ = -1;
}

// Moves what is left to the front and reads more; false at the end.
bool TextReader::Fill() {
  if (eof_ || fd_ < 0 || failed_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a longer line
  ssize_t n;
  do n = Files().Read(fd_, buffer_.data() + end_, buffer_.size() - end_);
  while (n < 0 && errno == EINTR);
  if (n < 0) RaiseErrno("read " + name_);  // nothing taken: Retry reads again
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += static_cast<size_t>(n);
  return true;
}

bool TextReader::AtEnd() {
  if (fd_ < 0 || failed_) return true;
  if (begin_ < end_) return false;
  bool more = false;
  if (!Step([&] { more = Fill(); })) failed_ = true;  // skipped: the rest is not read
  return !more;
}

void TextReader::ReadLine(std::string& line) {
  bool read = Step([&] {
    if (fd_ < 0 || failed_) Raise(kInputPastEnd, "read past end of " + name_);
    for (;;) {
      std::string_view rest(buffer_.data() + begin_, end_ - begin_);
      if (std::memchr(rest.data(), '\n', rest.size())) {
        line.assign(NextLine(rest));
        begin_ = end_ - rest.size();
        return;
      }
      size_t had = rest.size();
      if (!Fill()) {
        if (had == 0 && end_ == begin_) Raise(kInputPastEnd, "read past end of " + name_);
        // The last line, without a line end.
        std::string_view last(buffer_.data() + begin_, end_ - begin_);
        line.assign(NextLine(last));
        begin_ = end_;
        return;
      }
    }
  });
  if (!read) failed_ = true;
}

// One step of the writer; a skipped one abandons the file, and none runs
// after that.
template <class Body>
bool TextWriter::Attempt(Body&& body) {
  if (failed_) return false;
  bool done = Step([&] {
    try {
      body();
    } catch (const RuntimeError& error) {
      failure_ = error.reason();
      throw;
    }
  });
  if (!done) Abandon();
  return done;
}

TextWriter::TextWriter(std::string name) : name_(std::move(name)) {
  Attempt([&] {
    const std::string operation = "create " + name_;
    RequireRegularOrAbsent(name_, operation);
    for (int attempt = 0; fd_ < 0; ++attempt) {
      std::string fresh = FreshName(name_);
      int fd = Files().Open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && (errno != EEXIST || attempt == 100)) RaiseErrno(operation);
      if (fd < 0) continue;
      fd_ = fd;
      struct stat st;
      if (Files().Fstat(fd, &st) == 0) identity_ = {st.st_dev, st.st_ino};
      temporary_ = Absolute(fresh);
      RemoveAtEnd(temporary_);  // a signal must not leave it behind
    }
  });
}

TextWriter::~TextWriter() { Discard(); }

void TextWriter::Discard() {
  if (fd_ >= 0) Files().Close(fd_);
  fd_ = -1;
  pending_.clear();
  if (temporary_.empty()) return;
  Files().Unlink(temporary_.c_str());
  KeepAtEnd(temporary_);
  temporary_.clear();
}

// Writes out what is buffered. A failed write keeps what it did not write,
// and only that, so that Retry completes the file as if nothing had failed.
void TextWriter::Drain() {
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = Files().Write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      pending_.erase(0, done);
      errno = err;
      RaiseErrno("write " + name_);
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
}

// What the file held is dropped and the name is left as it was.
void TextWriter::Abandon() {
  failed_ = true;
  Discard();
}

void TextWriter::Add(std::string_view text, std::string_view end) {
  bool added = false;  // once, however often the step runs
  Attempt([&] {
    if (fd_ < 0) Raise(kBadFileNumber, name_ + " is not open");
    if (!std::exchange(added, true)) {
      pending_.append(text);
      pending_.append(end);
    }
    if (pending_.size() >= kWriteBuffer) Drain();
  });
}

void TextWriter::Write(std::string_view text) { Add(text, {}); }

void TextWriter::WriteLine(std::string_view text) { Add(text, "\r\n"); }

void TextWriter::Close() {
  if (fd_ < 0) return;  // abandoned, or closed before
  if (!Attempt([&] { Drain(); })) return;
  int closed = Files().Close(fd_), err = errno;
  fd_ = -1;
  if (closed != 0) {
    bool reported = false;  // a retry cannot undo it
    Attempt([&] {
      if (std::exchange(reported, true)) return;
      errno = err;
      RaiseErrno("write " + name_);
    });
    return Abandon();
  }
  Attempt([&] {
    // Only a regular file is replaced; rename never follows a link.
    RequireRegularOrAbsent(name_, "replace " + name_);
    Fd replaced = HoldLarge(name_);
    if (Files().Rename(temporary_.c_str(), name_.c_str()) != 0) RaiseErrno("replace " + name_);
    CloseAside(std::move(replaced));
    KeepAtEnd(temporary_);
    temporary_.clear();
    written_ = true;
  });
  Discard();
}

bool FileExists(const std::string& name) {
  struct stat st;
  return Files().Lstat(name.c_str(), &st) == 0;
}

void DeleteFile(const std::string& name) {
  Step([&] {
    Fd held = HoldLarge(name);
    if (Files().Unlink(name.c_str()) != 0) RaiseErrno("delete " + name);
    CloseAside(std::move(held));
  });
}

std::string CurrentFolderText() {
  std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
  if (path) return path.get();
  // getcwd says ENOENT for a folder that has been removed.
  if (errno == ENOENT) return "the current folder, which no longer exists";
  return "the current folder, whose path cannot be told";
}

}  // namespace glimmon
