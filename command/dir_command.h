// The DIR command: volume lines, the blocks of one directory or of a whole
// subtree, and the totals.
#pragma once
#include <string_view>

namespace glimmon::command {

// Runs DIR with the text after the command word, writing the listing to
// `out_fd` and messages to stderr. Returns the exit status.
int RunDir(std::string_view arguments, int out_fd);

}  // namespace glimmon::command
