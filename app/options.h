// The command line. Without options glimmon is the interactive program;
// options ask for something that needs no terminal and ends at once.
#pragma once
#include <optional>
#include <string>

namespace glimmon {

struct CommandLine {
  enum class Action { kInteractive, kHelp, kVersion, kUsageError };
  Action action = Action::kInteractive;
  std::string error;  // kUsageError: what is wrong, one line without the newline
};

CommandLine ParseCommandLine(int argc, char** argv);

// Does what the options ask for and returns the exit status, or nothing
// when the interactive program is to run. Touches no terminal.
std::optional<int> RunCommandLine(int argc, char** argv);

}  // namespace glimmon
