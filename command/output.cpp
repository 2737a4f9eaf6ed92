#include "command/output.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "command/status.h"
#include "fd/fd.h"

namespace glimmon::command {
namespace {

// Large enough that write calls cost nothing beside the listing; a wide
// directory's pieces, as large, go straight through.
constexpr size_t kChunk = 256 << 10;

}  // namespace

void Output::Write(std::string_view text) {
  if (error_) return;
  // Flushing first keeps the output in order: a text of 1 MiB or more then bypasses the buffer, a
  // smaller one starts it afresh.
  if (buffer_.size() + text.size() > kChunk) {
    Flush();
    if (text.size() >= kChunk) {
      error_ = WriteAll(fd_, text.data(), text.size());
      return;
    }
  }
  buffer_.append(text);
}

void Output::Flush() {
  if (!error_ && !buffer_.empty()) error_ = WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

void WriteError(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  WriteAll(2, text);
}

int WriteFailure(int error) {
  char text[128];
  WriteError(std::string("Write failure: ") + strerror_r(error, text, sizeof text));  // GNU form
  return NoRoom(error) ? status::kDeviceFull : status::kWriteFailed;
}

}  // namespace glimmon::command
