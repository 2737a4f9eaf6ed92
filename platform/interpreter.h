// Runs a command line through the command interpreter, as
// INTERPRETER /C "<command line>", with no shell in between, and waits.
// The interpreter is named by COMSPEC, else the bundled glimmon-command
// beside the running program. Its stdin is /dev/null (keys typed meanwhile
// stay for the program), its stdout goes nowhere and its stderr to a pipe
// the program reads: neither ever reaches the terminal.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace glimmon {

// What a caller does while its command runs.
class CommandWatch {
 public:
  virtual ~CommandWatch() = default;
  // A run begins (again, after a retry); its output file is gone.
  virtual void Started() {}
  // While the command runs, at least every kWatchIntervalMs and whenever
  // the news descriptor is readable, and once more when it has ended
  // (`ended` true).
  virtual void Running(bool /*ended*/) {}
  // A descriptor that turns readable when there is news for Running (-1
  // for none); asked anew at every wake-up. Running takes the news.
  virtual int NewsFd() { return -1; }
  // Each line the command writes on its stderr, without its line end.
  virtual void ErrorLine(std::string_view /*line*/) {}
  // RunInto only: the command ended well and its output file, if any, is
  // this run's. The watch raises the failure of an output that is not what
  // was asked for; it counts as the command's own.
  virtual void Verify() {}
};
inline constexpr int kWatchIntervalMs = 100;

class Interpreter {
 public:
  // `before_run` lets the console draw everything before the wait;
  // `waiting(true)` and `waiting(false)` frame the wait for a started
  // command, so the terminal can let Ctrl+C through meanwhile.
  explicit Interpreter(std::function<void()> before_run = {}, std::function<void(bool)> waiting = {})
      : before_run_(std::move(before_run)), waiting_(std::move(waiting)) {}
  // One step. An interpreter that cannot be started raises 53 (missing) or
  // 70 (not executable). Its exit status is checked as glimmon-command
  // gives it for redirected output: 3 raises 75 (the output could not be
  // created), 4 raises 61 (the device is full), 5 raises 57 (it could not
  // be written), 6 raises 67 (too few open files allowed, in the command's
  // own words), 7 raises 7 (out of memory); death by a signal raises 57.
  // Any other status (1 for a command that failed as DOS reports it) is no
  // failure. True when the step succeeded, false when the recovery skipped
  // it.
  bool Run(const std::string& command_line, CommandWatch* watch = nullptr);
  // `command > output`, where `output` is a file of the current folder.
  // Any file of that name is removed first (the link itself, never what it
  // names), so nothing but this run's output can stand there; afterwards
  // the name must be a regular file of this user or absent, else 75; then
  // the watch verifies it.
  bool RunInto(const std::string& command, const std::string& output, CommandWatch* watch = nullptr);
  // The interpreter that Run starts.
  static std::string Path();
  // Every line a command writes on its stderr also goes to `listener`,
  // whatever watch its run has: a run without a terminal reports them.
  void ListenToErrors(std::function<void(std::string_view)> listener) { listener_ = std::move(listener); }

 private:
  void RunOnce(const std::string& command_line, CommandWatch* watch);

  std::function<void()> before_run_;
  std::function<void(bool)> waiting_;
  std::function<void(std::string_view)> listener_;
};

}  // namespace glimmon
