#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/step.h"

namespace glimmon {
namespace {
constexpr size_t kReadBuffer = 1 << 20;
constexpr size_t kWriteBuffer = 1 << 16;
}  // namespace

TextReader::TextReader(std::string name) : name_(std::move(name)) {
  Step([&] {
    int fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseErrno("open " + name_);
    // Linux opens a directory for reading; as a text file it fails here,
    // at the opening, not at its first read.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      errno = EISDIR;
      RaiseErrno("open " + name_);
    }
    fd_ = fd;
  });
  if (fd_ >= 0) buffer_ = std::make_unique<char[]>(kReadBuffer);
}

TextReader::~TextReader() { Close(); }

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Moves what is left to the front and reads more; false at the end.
bool TextReader::Fill() {
  if (eof_ || fd_ < 0 || failed_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == kReadBuffer) return false;  // a line longer than the buffer
  ssize_t n;
  do n = ::read(fd_, buffer_.get() + end_, kReadBuffer - end_);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    failed_ = true;
    RaiseErrno("read " + name_);
  }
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
  Step([&] { more = Fill(); });
  return !more;
}

void TextReader::ReadLine(std::string& line) {
  Step([&] {
    if (fd_ < 0 || failed_) Raise(kInputPastEnd, "read past end of " + name_);
    for (;;) {
      const char* start = buffer_.get() + begin_;
      const void* lf = std::memchr(start, '\n', end_ - begin_);
      if (lf) {
        size_t len = static_cast<const char*>(lf) - start;
        size_t next = begin_ + len + 1;
        if (len > 0 && start[len - 1] == '\r') --len;
        line.assign(start, len);
        begin_ = next;
        return;
      }
      size_t had = end_ - begin_;
      if (!Fill()) {
        if (had == 0 && end_ == begin_) Raise(kInputPastEnd, "read past end of " + name_);
        // The last line without a line end, or one longer than the buffer.
        size_t len = end_ - begin_;
        const char* s = buffer_.get() + begin_;
        if (len > 0 && s[len - 1] == '\r') --len;
        line.assign(s, len);
        begin_ = end_;
        return;
      }
    }
  });
}

TextWriter::TextWriter(std::string name) : name_(std::move(name)) {
  Step([&] {
    int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) RaiseErrno("create " + name_);
    fd_ = fd;
  });
}

TextWriter::~TextWriter() {
  if (fd_ >= 0) Close();
}

void TextWriter::Drain() {
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // What could not be written is abandoned with the step.
      pending_.clear();
      RaiseErrno("write " + name_);
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
}

void TextWriter::Put(std::string_view bytes) {
  if (fd_ < 0) Raise(kBadFileNumber, name_ + " is not open");
  pending_.append(bytes);
  if (pending_.size() >= kWriteBuffer) Drain();
}

void TextWriter::Write(std::string_view text) {
  Step([&] { Put(text); });
}

void TextWriter::WriteLine(std::string_view text) {
  Step([&] {
    if (fd_ < 0) Raise(kBadFileNumber, name_ + " is not open");
    pending_.append(text);
    pending_.append("\r\n");
    if (pending_.size() >= kWriteBuffer) Drain();
  });
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  Step([&] { Drain(); });
  pending_.clear();
  ::close(fd_);
  fd_ = -1;
}

bool FileExists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

void DeleteFile(const std::string& name) {
  Step([&] {
    if (::unlink(name.c_str()) != 0) RaiseErrno("delete " + name);
  });
}

}  // namespace glimmon
