#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "readback/report_lines.h"
#include "readback/report_reader.h"

namespace glimmon::readback {
namespace {

constexpr size_t kHead = 4096;  // more than the title line and the rule need
constexpr size_t kPiece = 1 << 20;

// Appends up to `limit` bytes (all there are for none); false on a failed read.
bool ReadInto(int fd, std::string& text, size_t limit = 0) {
  for (;;) {
    // Into the room already there, so a file read whole is held once.
    size_t room = text.capacity() - text.size();
    size_t want = limit ? limit - std::min(limit, text.size()) : room > 0 ? std::min(room, kPiece) : kPiece;
    if (want == 0) return true;
    size_t had = text.size();
    text.resize(had + want);
    ssize_t n = ::read(fd, text.data() + had, want);
    text.resize(had + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
  }
}

std::string Reason(int err) { return std::string("cannot read it: ") + std::strerror(err); }

}  // namespace

bool ReportFile::Open(const std::string& path, std::string& error) {
  // Not through a link, and never waiting on a FIFO or a device.
  fd_.Reset(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd_.IsOpen()) {
    error = errno == ELOOP ? "is a symbolic link, not a report" : Reason(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd_.Get(), &st) != 0) {
    error = Reason(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a folder, not a report" : "is not a regular file, so not a report";
    return false;
  }
  text_.clear();
  if (!ReadInto(fd_.Get(), text_, kHead)) {
    error = Reason(errno);
    return false;
  }
  bool utf8;
  if (text_.empty()) {
    error = "no GLIMMON report: the file is empty";
    return false;
  }
  return CheckHead(text_, utf8, error) || error.starts_with("cut short");
}

bool ReportFile::Read(StoredReport& report, std::string& error) {
  // Room for the whole file at once, as it stands now.
  struct stat st;
  if (::fstat(fd_.Get(), &st) == 0 && st.st_size > 0) text_.reserve(static_cast<size_t>(st.st_size) + 1);
  if (!ReadInto(fd_.Get(), text_)) {
    error = Reason(errno);
    return false;
  }
  fd_.Reset();
  bool parsed = ParseReport(text_, report, error);
  std::string().swap(text_);
  return parsed;
}

}  // namespace glimmon::readback
