// Drawing: the screen model copied to curses, cell by cell where it
// changed, at most 25 frames a second; and the last screen left behind in
// the terminal after the program.
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "fd/fd.h"
#include "platform/terminal_state.h"

namespace glimmon::tty {
namespace {

constexpr milliseconds kResizeGrace{300};  // for the terminal to obey the resize request

// The PC numbers its colours blue first, curses (ANSI) red first.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

Look LookOf(const Cell& cell) {
  int fg = cell.fg & 15, bg = cell.bg & 7;
  Look look{kPcToCurses[fg & 7], kPcToCurses[bg], false, Cp437ToUnicode(cell.ch)};
  if (g.sixteen) {
    if (fg & 8) look.fg += 8;
  } else {
    look.bold = (fg & 8) != 0;
  }
  // Text in its own background colour shows nothing: a blank in a pair
  // that is surely there looks the same.
  if (look.fg == look.bg && !look.bold)
    look = {static_cast<short>(look.bg == COLOR_BLACK ? COLOR_WHITE : COLOR_BLACK), look.bg, false, U' '};
  return look;
}

}  // namespace

void PrepareColourStrings() {
  g.bold = Capability("bold");
  g.plain = Capability("sgr0");
  if (!g.colours) return;
  for (int c = 0; c < (g.sixteen ? 16 : 8); ++c) g.set_fg[c] = ParamCapability("setaf", c);
  for (int c = 0; c < 8; ++c) g.set_bg[c] = ParamCapability("setab", c);
}

// One pair per foreground and background, made at the start. A terminal
// with eight colours has 63 pairs for 64 needs; white on white, which only
// bright white on white needs (the least used of all), comes last and
// falls back to the default colours where pairs run out.
void MakePairs() {
  for (auto& row : g.pairs) row.fill(0);
  int foregrounds = g.sixteen ? 16 : 8;
  int next = 1;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < foregrounds; ++fg) {
      if (next >= COLOR_PAIRS) return;
      init_pair(static_cast<short>(next), static_cast<short>(fg), static_cast<short>(bg));
      g.pairs[fg][bg] = static_cast<short>(next++);
    }
  }
}

namespace {

short PairOf(short fg, short bg) { return g.pairs[fg][bg]; }

void PutCell(int row, int col, const Cell& cell) {
  Look look = LookOf(cell);
  attr_t attr = look.bold ? A_BOLD : A_NORMAL;
  short pair = 0;
  if (g.colours) {
    pair = PairOf(look.fg, look.bg);
  } else if (cell.bg != 0) {
    attr |= A_REVERSE;
  }
  wchar_t text[2] = {static_cast<wchar_t>(look.ch), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attr, pair, nullptr);
  mvadd_wch(row, col, &cc);  // ERR in the bottom right corner, but drawn
}

bool TooSmall() { return LINES < Screen::kRows || COLS < Screen::kCols; }

void TakeNewSize() {
  g_resized = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  g.repaint = true;
}

void ShowSizeMessage() {
  char text[128];
  std::snprintf(text, sizeof text, "Enlarge the terminal to %dx%d (now %dx%d) for GLIMMON.",
                Screen::kCols, Screen::kRows, COLS, LINES);
  if (g.colours) bkgdset(COLOR_PAIR(PairOf(COLOR_WHITE, COLOR_BLACK)));
  erase();
  mvaddnstr(0, 0, text, COLS);
  refresh();
  g.size_message = true;
}

}  // namespace

void Draw() {
  if (g_resized) TakeNewSize();
  g.pending = false;
  g.last_draw = Clock::now();
  if (TooSmall()) {
    if (g.repaint || !g.size_message) ShowSizeMessage();
    g.repaint = false;
    return;
  }
  if (g.size_message || g.repaint) {
    g.size_message = false;
    if (g.colours) bkgdset(COLOR_PAIR(PairOf(COLOR_WHITE, COLOR_BLACK)));
    erase();
    clearok(curscr, TRUE);
  }
  const Screen& s = g.latest;
  for (int r = 0; r < Screen::kRows; ++r) {
    for (int c = 0; c < Screen::kCols; ++c) {
      const Cell& cell = s.At(r + 1, c + 1);
      if (!g.repaint && cell == g.shown[r][c]) continue;
      PutCell(r, c, cell);
      g.shown[r][c] = cell;
    }
  }
  g.repaint = false;
  move(s.Row() - 1, s.Col() - 1);
  refresh();
}

// Asks an xterm-like terminal to become 80x25 and gives it a moment.
void AskForSize() {
  if (!TooSmall()) return;
  char request[32];
  int n = std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", Screen::kRows, Screen::kCols);
  WriteAll(STDOUT_FILENO, request, static_cast<size_t>(n));
  auto until = Clock::now() + kResizeGrace;
  while (Clock::now() < until) {
    if (g_resized) {
      TakeNewSize();
      if (!TooSmall()) return;
    }
    poll(nullptr, 0, 10);
  }
}

void ServiceScreen() {
  if (g_resized || (g.pending && Clock::now() - g.last_draw >= kDrawInterval)) Draw();
}

namespace {

bool Blank(const Cell& c) { return (c.ch == ' ' || c.ch == 0) && c.bg == 0; }

// The last row that shows anything; 0 for an empty screen.
int LastContentRow(const Screen& s) {
  int last_row = 0;
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c)
      if (!Blank(s.At(r, c))) last_row = r;
  return last_row;
}

// The rows to leave behind: all that show anything, and the empty ones
// above the cursor, so that what follows the program starts where the
// program's cursor stood (row 17 after the credits, as on DOS).
int RowsToKeep(const Screen& s) {
  int cursor_rows = s.Col() == 1 ? s.Row() - 1 : s.Row();
  return std::max(LastContentRow(s), cursor_rows);
}

}  // namespace

// Without an alternate screen the last screen simply stays; the prompt
// that follows the program goes below what it shows, as on DOS.
void PlaceCursorBelow(const Screen& s) {
  int row = RowsToKeep(s);  // the row below it, counted from 0
  std::string out = row < LINES ? ParamCapability("cup", row, 0) : ParamCapability("cup", LINES - 1, 0) + "\r\n";
  std::fflush(stdout);
  WriteAll(STDOUT_FILENO, out);
}

// Reprints the model on the normal screen, colours included, so that it
// stays readable in the terminal after the program; trailing blanks and
// the blank rows below the last used row and the cursor's are left out.
void PrintLastScreen(const Screen& s) {
  int last_row = RowsToKeep(s);
  std::string out = "\r";
  for (int r = 1; r <= last_row; ++r) {
    int last_col = 0;
    for (int c = 1; c <= Screen::kCols; ++c)
      if (!Blank(s.At(r, c))) last_col = c;
    bool styled = false;
    Look current{-1, -1, false, 0};
    for (int c = 1; c <= last_col; ++c) {
      Look look = LookOf(s.At(r, c));
      if (g.colours && (!styled || look.fg != current.fg || look.bg != current.bg || look.bold != current.bold)) {
        out += g.plain;
        if (look.bold) out += g.bold;
        out += g.set_fg[look.fg];
        out += g.set_bg[look.bg];
        current = look;
        styled = true;
      }
      AppendUtf8(out, look.ch);
    }
    if (styled) out += g.plain;
    out += "\r\n";
  }
  std::fflush(stdout);
  WriteAll(STDOUT_FILENO, out);
}

}  // namespace glimmon::tty
