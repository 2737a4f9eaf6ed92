// A GLIMMON run in the real terminal, brought to its main menu: a stand-in
// command interpreter answers VER and hands over a DOS listing of the
// directories asked for, the program scans it and writes GLIMMON.TXT, and
// the test drives the menu and the viewer with the terminal's own keys.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {

// A directory of the listing: its path below the root ("" the root,
// "DOS\\TEMP" a subdirectory) and the bytes of the one file in it.
struct ListedDir {
  std::string path;
  long long bytes = 100;
};

// The listing DIR C:\*.* /s writes for `dirs` (in listing order: each
// directory before its subdirectories).
std::string DosListing(const std::vector<ListedDir>& dirs);

// The root and `count` - 1 subdirectories DIR01, DIR02, ... below it.
std::vector<ListedDir> FlatDrive(int count);

inline const std::string kMenuPrompt = "Print it to Screen or Printer, or Quit (S,P, or Q)?";
inline const std::string kLongBar =
    " Arrow Keys, PageUp/Down, Home & End scroll the display. ESC gets the menu.";
inline const std::string kShortBar = " To return to the Menu, press ESC";

class Session {
 public:
  // Starts GLIMMON and answers the drive prompt; Ready() tells whether the
  // menu prompt came.
  explicit Session(const std::vector<ListedDir>& dirs);
  bool Ready() const { return ready_; }
  PtyProgram& p() { return *program_; }

  // Report line k (from 1) as the terminal shows it, trailing blanks removed.
  std::string ReportLine(int k) const;
  int ReportLines() const { return static_cast<int>(report_.size()); }
  // True when rows 2-25 show report lines top to top + 23.
  bool ShowsFrom(int top) const;
  // Waits until rows 2-25 show the report from `top`.
  bool WaitForTop(int top);
  // Waits until `done` holds, pumping the program's output.
  bool WaitUntil(const std::function<bool()>& done);
  // The number of 990 Hz tones (cue 3) that have sounded since the menu came.
  int Cue3Tones() const;
  // Rows showing text that begins with `text`.
  int RowsStartingWith(const std::string& text) const;

 private:
  long FastSamples() const;

  TempDir dir_;
  std::unique_ptr<FixtureInterpreter> interpreter_;
  std::unique_ptr<PtyProgram> program_;
  std::vector<std::string> report_;  // UTF-8
  long fast_at_menu_ = 0;
  bool ready_ = false;
};

}  // namespace glimmon::testing
