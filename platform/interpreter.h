// Runs a command line through the command interpreter, as
// INTERPRETER /C "<command line>", with no shell in between, and waits.
// The interpreter is named by COMSPEC, else the bundled glimmon-command
// beside the running program. Its stdin is /dev/null (keys typed meanwhile
// stay for the program) and its stdout and stderr never reach the terminal.
#pragma once
#include <functional>
#include <string>

namespace glimmon {

class Interpreter {
 public:
  // `before_run` lets the console draw everything before the wait;
  // `waiting(true)` and `waiting(false)` frame the wait for a started
  // command, so the terminal can let Ctrl+C through meanwhile.
  explicit Interpreter(std::function<void()> before_run = {}, std::function<void(bool)> waiting = {})
      : before_run_(std::move(before_run)), waiting_(std::move(waiting)) {}
  // One step: an interpreter that cannot be started raises 53 (missing) or
  // 70 (not executable). Its own exit status is not a failure.
  void Run(const std::string& command_line);
  // The interpreter that Run starts.
  static std::string Path();

 private:
  std::function<void()> before_run_;
  std::function<void(bool)> waiting_;
};

}  // namespace glimmon
