// The machine of a run without a terminal: the stages draw on a screen
// model that nobody sees, their progress is told to standard error (shown
// when that is a terminal), there are no keys, no printer and no sound, and
// every failure is one line on standard error and then skipped, so the run
// goes on to its end and says whether its result is complete.
#pragma once
#include <chrono>
#include <string>

#include "model/glimmon.h"

namespace glimmon::batch {

// Standard error, shared by the progress and the failure lines: a failure
// line first wipes the progress, so each stands on a line of its own.
class Stderr {
 public:
  Stderr();
  bool IsTerminal() const { return terminal_; }
  // Replaces the progress text (only when standard error is a terminal).
  void Progress(std::string_view text);
  void ClearProgress();
  // One line, "glimmon: " in front.
  void Line(std::string_view text);

 private:
  void Put(std::string_view bytes);

  bool terminal_;
  size_t shown_ = 0;  // width of the progress text on the terminal
};

// The stages' progress as one line on standard error, the row the console
// would show (such as "Counting branches: 1234"): every new count of
// directories listed, anything else only a few times a second. The ends
// are left to the failure lines and to the exit status.
class StderrProgress : public Progress {
 public:
  explicit StderrProgress(Stderr& err) : err_(err) {}

  void ListingStarted() override;
  void DirectoriesListed(int64_t count) override;
  void ListingWhole(int64_t unread) override;
  void ListingNotComplete(const std::string&) override {}
  void BranchesBuilt(int64_t count) override;
  void RefiningTree() override;
  void WritingReport() override;
  void ReportWritten() override {}
  void ReportNotWritten(const std::string&) override {}

 private:
  void Show(std::string row, bool urgent);

  Stderr& err_;
  std::string listed_;  // the row of the listing: the label, its count, what could not be read
  std::chrono::steady_clock::time_point next_{};
};

// The screen model is drawn nowhere.
class Unseen : public Display {
 public:
  void Show(const Screen&, bool) override {}
};

class NoKeys : public KeySource {
 public:
  Key Next(int) override { return {}; }
  bool Waiting(int) override { return false; }
};

class SilentSpeaker : public Speaker {
 public:
  void Play(const std::vector<Note>&) override {}
  void Wait() override {}
};

class Session {
 public:
  // `what` names the listed folder in failure lines; `root` is how the
  // paths below it are written (the listing's drive C: stands for it).
  Session(Stderr& err, std::string what, std::string root);
  ~Session();
  Glimmon& g() { return g_; }
  const std::string& What() const { return what_; }  // what is listed, as the lines name it
  // Some step failed (its line is on standard error), or the caller said so.
  bool Incomplete() const { return failures_ > 0; }
  int Failures() const { return failures_; }
  void Failed(std::string_view line);
  // The folder a relative file of the report writer's stands in, named in
  // its failure lines (empty: none named).
  void InFolder(std::string folder) { folder_ = std::move(folder); }

 private:
  RecoveryAction Recover(int error, int stage);
  void InterpreterError(std::string_view line);

  Stderr& err_;
  std::string what_, root_;
  Unseen display_;
  StderrProgress progress_{err_};
  NoKeys keys_;
  Console console_{display_, keys_};
  Interpreter interpreter_;
  SystemClock clock_;
  Printer printer_;
  SilentSpeaker speaker_;
  Machine machine_{console_, interpreter_, clock_, printer_, speaker_};
  Glimmon g_{machine_, progress_};
  int failures_ = 0;
  bool parse_failed_ = false;
  std::string last_;  // the last failure line, so a repeat is not written twice
  std::string folder_;
};

}  // namespace glimmon::batch
