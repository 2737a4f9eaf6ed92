// A GLIMMON run in the real terminal, brought to its main menu: drive C: is
// a directory tree made for the test, listed by the bundled command
// interpreter; the program scans it and writes GLIMMON.TXT, and the test
// drives the menu and the viewer with the terminal's own keys.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {

// A directory of the drive: its path below the root ("" the root, "DOS/TEMP"
// a subdirectory) and the size of the one file in it.
struct DriveDir {
  std::string path;
  int bytes = 100;
};

// The root and `count` - 1 subdirectories DIR01, DIR02, ... below it.
std::vector<DriveDir> FlatDrive(int count);

inline const std::string kMenuPrompt = "Print it to Screen or Printer, or Quit (S,P, or Q)?";
inline const std::string kLongBar =
    " Arrow Keys, PageUp/Down, Home & End scroll the display. ESC gets the menu.";
inline const std::string kShortBar = " To return to the Menu, press ESC";

class Session {
 public:
  // Starts GLIMMON and answers the drive prompt; Ready() tells whether the
  // menu prompt came.
  explicit Session(const std::vector<DriveDir>& dirs);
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
  std::unique_ptr<PtyProgram> program_;
  std::vector<std::string> report_;  // UTF-8
  long fast_at_menu_ = 0;
  bool ready_ = false;
};

}  // namespace glimmon::testing
