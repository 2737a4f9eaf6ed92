// Runs a program as a script does: no terminal anywhere, standard input
// from /dev/null, standard output and error read through pipes (or
// standard output sent to a file, such as /dev/full).
#pragma once
#include <fcntl.h>

#include <string>
#include <utility>
#include <vector>

namespace glimmon::testing {

struct PipeOptions {
  std::vector<std::pair<std::string, std::string>> env;  // set over the test's own
  std::vector<std::string> unset;
  std::string cwd;     // empty: the test's own
  std::string stdout_path;  // non-empty: standard output is this file, not a pipe
  int stdout_flags = O_WRONLY | O_CREAT | O_TRUNC;  // how it is opened
  int fd_limit = 0;  // RLIMIT_NOFILE (soft and hard) for the child; 0: inherited
};

struct PipeOutcome {
  int status = -1;  // the exit status; 128+signal when killed; -1 when it never ended
  std::string out, err;
};

// Waits at most a minute; a program still running then is killed.
PipeOutcome RunWithoutTerminal(const std::string& program, const std::vector<std::string>& args,
                               const PipeOptions& options = {});

}  // namespace glimmon::testing
