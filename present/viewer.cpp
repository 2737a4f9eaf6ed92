#include "present/viewer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "codepage/glyphs.h"
#include "flow/flow.h"

namespace glimmon {
namespace {

// The key-help bar on row 1, 76 characters, black on cyan.
constexpr const char* kLongBar =
    " Arrow Keys, PageUp/Down, Home & End scroll the display. ESC gets the menu. ";
constexpr const char* kShortBar = " To return to the Menu, press ESC";
constexpr size_t kBarWidth = 76;
// With this many directories or fewer the whole report fits the window.
constexpr int64_t kShortBarCount = 13;

constexpr int kWindowRows = 24;  // rows 2-25
constexpr int kPageStep = 23;
const Key kEsc(1, control::kEsc);

struct View {
  std::vector<std::string> lines;  // slot k holds report line k; slot 0 unused
  long count = 0;                  // lines read
  long top = 1, last_top = 1;
};

// Reads GLIMMON.TXT once, the file and as many lines as the report writer
// wrote; browsing then touches no file.
void Load(View& v, const Glimmon& g) {
  const int64_t capacity = g.ReportLines;
  v.lines.assign(1, std::string());
  TextReader in(kReportFile, g.ReportFile);
  while (!in.AtEnd()) {
    if (v.count == capacity) {
      // A file that grew since it was written: say so once and show what fits,
      // rather than one report and pause for every line beyond the capacity.
      Step([] { Raise(kSubscriptOutOfRange, "GLIMMON.TXT has more lines than the viewer holds"); });
      break;
    }
    ++v.count;
    v.lines.emplace_back();
    in.ReadLine(v.lines.back());
  }
  in.Close();
  v.last_top = std::max(v.count - kWindowRows, 1L);
  v.top = 1;
}

// Rewrites the window only when the view moved. The last row gets no line
// end, so the window never scrolls; a line is cut at 80 columns for the same
// reason (a report the menu lets in never reaches that).
void Draw(Glimmon& g, const View& v, long previous_top) {
  Console& con = g.machine.console;
  if (v.top == previous_top) {
    PlayCue(g, 3);
    return;
  }
  con.Clear();
  long last = std::min(v.top + kWindowRows - 1, v.count);
  for (long k = v.top; k <= last; ++k) {
    con.Text(std::string_view(v.lines[k]).substr(0, Screen::kCols));
    if (k < last) con.LineEnd();
  }
}

// The new top line for a scrolling key; false for any other key.
bool Scroll(const Key& key, View& v) {
  if (key == ExtendedKey(scan::kUp)) v.top = std::max(v.top - 1, 1L);
  else if (key == ExtendedKey(scan::kDown)) v.top = std::min(v.top + 1, v.last_top);
  else if (key == ExtendedKey(scan::kPgUp)) v.top = std::max(v.top - kPageStep, 1L);
  else if (key == ExtendedKey(scan::kPgDn)) v.top = std::min(v.top + kPageStep, v.last_top);
  else if (key == ExtendedKey(scan::kHome)) v.top = 1;
  else if (key == ExtendedKey(scan::kEnd)) v.top = v.last_top;
  else return false;
  return true;
}

}  // namespace

void ViewReport(Glimmon& g) {
  StageScope scope(stage::kScreenViewer);
  Console& con = g.machine.console;
  View v;
  con.WholeScreen();
  con.Clear();
  con.Colour(colour::kBlack, colour::kCyan);
  std::string bar = g.DirectoryCount > kShortBarCount ? kLongBar : kShortBar;
  bar.resize(kBarWidth, ' ');
  con.Line(bar);
  con.Colour(colour::kWhite, colour::kBlack);
  con.Window(2, 25);
  con.Clear();
  con.Line();
  con.Text("Working...");
  Load(v, g);
  Draw(g, v, 0);
  for (;;) {
    Key key = con.Poll();
    if (key == ExtendedKey(scan::kRight)) key = ExtendedKey(scan::kDown);
    if (key == ExtendedKey(scan::kLeft)) key = ExtendedKey(scan::kUp);
    long previous_top = v.top;
    if (Scroll(key, v)) Draw(g, v, previous_top);
    if (key == kEsc) break;
  }
  con.WholeScreen();
}

}  // namespace glimmon
