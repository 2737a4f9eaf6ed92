// The command line of every mode, read by one parser:
//   glimmon [PATH]                        the program in the terminal
//   glimmon --report [-o FILE] [--utf8] [PATH]
//   glimmon --largest N [PATH]            runs without a terminal
//   glimmon --help | --version
#pragma once
#include <optional>
#include <string>

#include "batch/request.h"

namespace glimmon {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  batch::Request request;  // kRun: the mode and what it needs
  std::string error;       // kUsageError: what is wrong, one line without the newline
};

CommandLine ParseCommandLine(int argc, char** argv);

// Answers a command line that needs no run (help, version, a usage error)
// and returns the exit status; nothing for one that runs. Touches no
// terminal.
std::optional<int> AnswerWithoutRun(const CommandLine& line);

}  // namespace glimmon
