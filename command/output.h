// Buffered writing to a file descriptor with large write calls.
#pragma once
#include <string>
#include <string_view>

namespace glimmon::command {

class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  ~Output() { Flush(); }
  void Write(std::string_view text);
  void Flush();
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  std::string buffer_;
};

// A line on stderr (a line feed added), written at once.
void WriteError(std::string_view line);

}  // namespace glimmon::command
