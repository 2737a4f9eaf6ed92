// DIR /P: a pause after each screenful, when a person is watching: only
// when the output and the keyboard are both a terminal.
#pragma once
#include <string_view>

#include "command/output.h"

namespace glimmon::command {

class Pager {
 public:
  // Pages only when `enabled` and `fd` and stdin are terminals.
  Pager(Output& out, int fd, bool enabled);
  void Write(std::string_view text);

 private:
  void Pause();
  Output& out_;
  int page_ = 0;  // lines per screenful; 0: no paging
  int lines_ = 0;
};

}  // namespace glimmon::command
