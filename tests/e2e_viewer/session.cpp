#include "tests/e2e_viewer/session.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/cp437.h"

namespace glimmon::testing {
namespace {

std::string PadLeft(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string PadRight(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// An entry line: name and extension, size or <DIR>, date and time; the
// time's colon stands in column 36, where the parser looks for it.
std::string Entry(const std::string& name, const std::string& ext, const std::string& size) {
  return PadRight(PadRight(name, 8) + " " + ext, 12) + PadLeft(size, 11) + " 03-15-94 12:00p\r\n";
}

// "  n file(s)  bytes bytes": the byte count ends in column 28.
std::string Summary(long long files, long long bytes) {
  return PadLeft(std::to_string(files), 9) + " file(s)" + PadLeft(std::to_string(bytes), 11) +
         " bytes\r\n";
}

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

std::string DosListing(const std::vector<ListedDir>& dirs) {
  std::string out = "\r\n Volume in drive C is FIXTURE\r\n Volume Serial Number is 1A2B-3C4D\r\n";
  long long files = 0, bytes = 0;
  for (const ListedDir& d : dirs) {
    out += "\r\n Directory of C:\\" + d.path + "\r\n\r\n";
    if (!d.path.empty()) out += Entry(".", "", "<DIR>") + Entry("..", "", "<DIR>");
    // Subdirectory entries carry <DIR> and are not counted as files.
    std::string prefix = d.path.empty() ? "" : d.path + "\\";
    for (const ListedDir& sub : dirs)
      if (sub.path.size() > prefix.size() && sub.path.compare(0, prefix.size(), prefix) == 0 &&
          sub.path.find('\\', prefix.size()) == std::string::npos)
        out += Entry(sub.path.substr(prefix.size()), "", "<DIR>");
    out += Entry("DATA", "BIN", std::to_string(d.bytes));
    out += Summary(1, d.bytes);
    ++files;
    bytes += d.bytes;
  }
  out += "\r\n     Total files listed:\r\n" + Summary(files, bytes) +
         "                     1234567 bytes free\r\n";
  return out;
}

std::vector<ListedDir> FlatDrive(int count) {
  std::vector<ListedDir> dirs{{""}};
  for (int i = 1; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "DIR%02d", i);
    dirs.push_back({name});
  }
  return dirs;
}

Session::Session(const std::vector<ListedDir>& dirs) {
  interpreter_ = std::make_unique<FixtureInterpreter>(
      dir_.path() / "interpreter", "\r\nMS-DOS Version 6.22\r\n\r\n",
      FixtureInterpreter::Dir::kWrites, DosListing(dirs));
  PtyOptions options;
  options.cwd = dir_.path().string();
  options.env = {{"COMSPEC", interpreter_->Path()},
                 {"GLIMMON_SOUND", (dir_.path() / "sound.wav").string()},
                 {"GLIMMON_PRINTER", (dir_.path() / "printer.out").string()}};
  program_ = std::make_unique<PtyProgram>(options);
  if (!program_->WaitForText("enter the letter of the drive")) return;
  program_->Type("c\r");
  if (!program_->WaitForText(kMenuPrompt)) return;
  std::string text = dir_.Read("GLIMMON.TXT");
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    report_.push_back(Trimmed(Cp437ToUtf8(text.substr(at, end - at))));
    at = end + 2;
  }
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

bool Session::WaitUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + kPtyTimeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline || program_->Exited()) return done();
    program_->Settle(std::chrono::milliseconds(20));
  }
  return true;
}

bool Session::WaitForTop(int top) { return WaitUntil([&] { return ShowsFrom(top); }); }

// The speaker file holds every tone as a square wave (high 224, low 32) of
// its exact length; rests are 128. A 990 Hz tone changes level every 22 or
// 23 samples (two tones in a row may join one run of up to 45), the cue 1
// notes (440 and 349 Hz) every 50 or more.
long Session::FastSamples() const {
  std::string wav = dir_.Read("sound.wav");
  long fast = 0;
  size_t run_start = 44;
  for (size_t i = 45; i <= wav.size(); ++i) {
    if (i < wav.size() && wav[i] == wav[run_start]) continue;
    size_t run = i - run_start;
    if (static_cast<unsigned char>(wav[run_start]) != 128 && run <= 46) fast += static_cast<long>(run);
    run_start = i;
  }
  return fast;
}

int Session::Cue3Tones() const {
  const double samples_per_tone = 0.3 / 18.2 * 44100;  // cue 3 lasts 0.3 clock ticks
  return static_cast<int>(std::lround((FastSamples() - fast_at_menu_) / samples_per_tone));
}

int Session::RowsStartingWith(const std::string& text) const {
  int n = 0;
  for (int row = 1; row <= 25; ++row) n += program_->RowText(row).rfind(text, 0) == 0;
  return n;
}

}  // namespace glimmon::testing
