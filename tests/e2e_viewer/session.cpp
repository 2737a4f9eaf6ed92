/*
 * Turns one run of the program into things a test can compare: the report file becomes trimmed
 * UTF-8 lines, and the sound file becomes a count of high tones. The constructor makes the drive,
 * starts the program, waits for the menu and only then reads both files. If the drive scan fails
 * it stops early, leaving the report empty and ready_ false, so a test asks Ready() first.
 */
#include "tests/e2e_viewer/session.h"

#include <cmath>
#include <cstdio>

#include "codepage/cp437.h"

namespace glimmon::testing {
namespace {

std::string Trimmed(std::string s) {
  // In a string of blanks nothing is found, and npos + 1 wraps to 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

std::vector<DriveDir> FlatDrive(int count) {
  std::vector<DriveDir> dirs{{""}};
  for (int i = 1; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "DIR%02d", i);
    dirs.push_back({name});
  }
  return dirs;
}

Session::Session(const std::vector<DriveDir>& dirs) {
  const std::filesystem::path drive = dir_.path() / "drive", work = dir_.path() / "work";
  for (const DriveDir& d : dirs)
    dir_.Write("drive/" + (d.path.empty() ? "" : d.path + "/") + "DATA.BIN", std::string(d.bytes, 'x'));
  std::filesystem::create_directories(work);
  PtyOptions options = GlimmonOnDrive(drive.string(), work.string(), (dir_.path() / "sound.wav").string());
  options.env.emplace_back("GLIMMON_PRINTER", (dir_.path() / "printer.out").string());
  program_ = std::make_unique<PtyProgram>(options);
  if (!ScanDriveC(*program_)) return;
  std::string text = dir_.Read("work/GLIMMON.TXT");
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    report_.push_back(Trimmed(Cp437ToUtf8(text.substr(at, end - at))));
    // Steps over the CR LF; a line end that closes the file therefore adds no empty line.
    at = end + 2;
  }
  // Baseline for Cue3Tones, so that sounds made before the menu do not count.
  fast_at_menu_ = FastSamples();
  ready_ = true;
}

std::string Session::ReportLine(int k) const {
  return k >= 1 && k <= ReportLines() ? report_[k - 1] : std::string();
}

bool Session::ShowsFrom(int top) const {
  for (int row = 2; row <= 25; ++row) {
    int k = top + row - 2;
    if (program_->RowText(row) != (k <= ReportLines() ? ReportLine(k) : "")) return false;
  }
  return true;
}

bool Session::WaitUntil(const std::function<bool()>& done) { return program_->WaitUntil(done); }

bool Session::WaitForTop(int top) { return WaitUntil([&] { return ShowsFrom(top); }); }

// The speaker file holds every tone as a square wave (high 224, low 32) of
// its exact length; rests are 128. A 990 Hz tone changes level every 22 or
// 23 samples (two tones in a row may join one run of up to 45), the cue 1
// notes (440 and 349 Hz) every 50 or more.
long Session::FastSamples() const {
  std::string wav = dir_.Read("sound.wav");
  long fast = 0;
  size_t run_start = 44;
  // Goes one step past the last sample so that the final run is counted too.
  for (size_t i = 45; i <= wav.size(); ++i) {
    if (i < wav.size() && wav[i] == wav[run_start]) continue;
    size_t run = i - run_start;
    if (static_cast<unsigned char>(wav[run_start]) != 128 && run <= 46) fast += static_cast<long>(run);
    run_start = i;
  }
  return fast;
}

int Session::Cue3Tones() const {
  // About 726.9 samples a tone; the rounding below absorbs the fraction.
  const double samples_per_tone = 0.3 / 18.2 * 44100;  // cue 3 lasts 0.3 clock ticks
  return static_cast<int>(std::lround((FastSamples() - fast_at_menu_) / samples_per_tone));
}

int Session::RowsStartingWith(const std::string& text) const {
  int n = 0;
  for (int row = 1; row <= 25; ++row) n += program_->RowText(row).rfind(text, 0) == 0;
  return n;
}

}  // namespace glimmon::testing
