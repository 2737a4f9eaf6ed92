// The terminal through ncursesw. Curses only draws: keys are read as bytes
// from stdin and decoded by keys.h, so no curses key code leaves this file.
// There is one terminal per process, so its state is file-wide; the signal
// handlers need it there anyway.
#define NCURSES_WIDECHAR 1
#include "platform/terminal.h"

#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "fd/fd.h"
#include "platform/keys.h"

namespace glimmon {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kDrawInterval{40};  // at most 25 frames a second
constexpr milliseconds kResizeGrace{300};  // for the terminal to obey the resize request

// The PC numbers its colours blue first, curses (ANSI) red first.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// How one cell looks on this terminal.
struct Look {
  short fg, bg;  // curses colours
  bool bold;
  char32_t ch;
};

struct TerminalState {
  bool open = false;
  pid_t owner = 0;  // a forked child must not restore our terminal
  SCREEN* curses = nullptr;
  termios saved{};
  bool colours = false;
  bool sixteen = false;  // 16 colours; otherwise bright ones are bold
  std::array<std::array<short, 8>, 16> pairs{};  // by curses foreground, background

  Screen latest;               // the newest model handed to Show
  bool pending = false;        // `latest` is not on the terminal yet
  Clock::time_point last_draw{};
  std::array<std::array<Cell, Screen::kCols>, Screen::kRows> shown{};
  bool repaint = true;         // the terminal's contents are unknown
  bool size_message = false;   // the terminal shows the "too small" line

  std::string input;           // bytes read, not yet decoded
  Clock::time_point last_byte{};
  Key peeked;                  // a key Waiting() saw and Next() will return

  // For the last screen after the end: terminfo strings per colour.
  std::array<std::string, 16> set_fg;
  std::array<std::string, 8> set_bg;
  std::string bold, plain;
  bool alternate_screen = false;

  struct sigaction previous[kSignalCount];
  struct sigaction previous_winch;
};

TerminalState g;

// What a signal handler writes to give the terminal back: it may call
// neither curses nor malloc, so the bytes are prepared at Open.
char g_restore_bytes[256];
size_t g_restore_length = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_dying = 0;

// Capabilities are written raw, not through tputs, so their padding
// ("$<5>" on a vt100) must go: it would show as text.
std::string WithoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(s);
}

// A capability with its parameters filled in (tiparm reads only as many
// as the capability takes).
std::string ParamCapability(const char* name, int a, int b = 0) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  const char* out = tiparm(s, a, b);
  return out ? WithoutPadding(out) : "";
}

// Async-signal-safe: modes back, attributes off, cursor on, normal screen.
void RestoreFromSignal() {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g.saved);
  WriteAll(STDOUT_FILENO, g_restore_bytes, g_restore_length);
}

void RestoreSignalHandlers() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g.previous[i], nullptr);
  sigaction(SIGWINCH, &g.previous_winch, nullptr);
}

// The ordinary restore, outside signal handlers.
void RestoreNow() {
  if (!g.open || getpid() != g.owner) return;
  g.open = false;
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &g.saved);
  RestoreSignalHandlers();
}

void OnDeadlySignal(int sig) {
  if (!g_dying && g.open && getpid() == g.owner) {
    g_dying = 1;
    RestoreFromSignal();
  }
  // End as the signal would have ended us, so the parent sees 128+sig.
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnResize(int) { g_resized = 1; }

void OnExit() { RestoreNow(); }

// Taken before curses installs handlers of its own, so that Close gives
// back the program's, not curses'.
void SaveHandlers() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], nullptr, &g.previous[i]);
  sigaction(SIGWINCH, nullptr, &g.previous_winch);
}

void InstallHandlers() {
  struct sigaction action {};
  sigfillset(&action.sa_mask);
  action.sa_handler = OnDeadlySignal;
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = OnResize;
  sigaction(SIGWINCH, &winch, nullptr);
  static bool at_exit = false;
  if (!at_exit) at_exit = std::atexit(OnExit) == 0;
}

void PrepareRestoreBytes() {
  std::string bytes = Capability("sgr0");
  std::string cursor = Capability("cnorm");
  bytes += cursor.empty() ? Capability("cvvis") : cursor;
  std::string leave = Capability("rmcup");
  // Without an alternate screen the prompt should at least start on a line
  // of its own.
  bytes += leave.empty() ? std::string("\r\n") : leave;
  g_restore_length = std::min(bytes.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, bytes.data(), g_restore_length);
}

void PrepareColourStrings() {
  g.bold = Capability("bold");
  g.plain = Capability("sgr0");
  if (!g.colours) return;
  for (int c = 0; c < (g.sixteen ? 16 : 8); ++c) g.set_fg[c] = ParamCapability("setaf", c);
  for (int c = 0; c < 8; ++c) g.set_bg[c] = ParamCapability("setab", c);
}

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

[[noreturn]] void HangUp() {
  RestoreNow();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

// Ctrl+C arrives as a byte in raw mode; it ends the program as the
// interrupt would.
[[noreturn]] void Interrupt() {
  RestoreNow();
  std::fflush(nullptr);
  _exit(128 + SIGINT);
}

// Reads what stdin holds without waiting.
void ReadAvailable() {
  for (;;) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&fd, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if (!(fd.revents & POLLIN)) HangUp();  // POLLHUP or POLLERR alone
    char buffer[512];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) HangUp();
    g.input.append(buffer, static_cast<size_t>(n));
    g.last_byte = Clock::now();
    if (static_cast<size_t>(n) < sizeof buffer) return;
  }
}

void ServiceScreen() {
  if (g_resized || (g.pending && Clock::now() - g.last_draw >= kDrawInterval)) Draw();
}

Key ReadKey(int wait_ms) {
  auto deadline = Clock::now() + milliseconds(wait_ms < 0 ? 0 : wait_ms);
  for (;;) {
    ServiceScreen();
    ReadAvailable();
    auto now = Clock::now();
    for (;;) {
      DecodedKey d = DecodeKey(g.input, now - g.last_byte >= milliseconds(kEscapeDelayMs));
      if (d.match == KeyMatch::kPartial) break;
      g.input.erase(0, d.length);
      if (d.match == KeyMatch::kNotThis) continue;
      if (d.key == "\x03") Interrupt();
      return d.key;
    }
    // A key that has begun to arrive is waited for, even by a poll that
    // does not wait: a lone ESC typed ahead of a fast loop still counts.
    if (now >= deadline && g.input.empty()) return {};
    Clock::duration wait = deadline - now;
    if (!g.input.empty()) {
      Clock::duration rest = g.last_byte + milliseconds(kEscapeDelayMs) - now;
      wait = now >= deadline ? rest : std::min(wait, rest);
    }
    if (g.pending) wait = std::min<Clock::duration>(wait, g.last_draw + kDrawInterval - now);
    int ms = static_cast<int>(std::chrono::ceil<milliseconds>(wait).count());
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    poll(&fd, 1, ms < 1 ? 1 : ms);  // EINTR (a resize) just loops
  }
}

// Where the locale's character type cannot hold the Unicode characters,
// take a UTF-8 one for it; the other categories stay as they are.
void EnsureUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name) && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
}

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

}  // namespace

std::unique_ptr<Terminal> Terminal::Open(std::string& error) {
  if (g.open) {
    error = "the terminal is already open";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO)) {
    error = "standard input is not a terminal; GLIMMON runs in a terminal";
    return nullptr;
  }
  if (!isatty(STDOUT_FILENO)) {
    error = "standard output is not a terminal; GLIMMON runs in a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set; set it to the terminal's type, such as xterm";
    return nullptr;
  }
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    error = status == -1 ? "the terminfo database cannot be found"
                         : std::string("the terminal type '") + term + "' is not known to terminfo";
    return nullptr;
  }
  bool addressable = !Capability("cup").empty();
  del_curterm(cur_term);
  if (!addressable) {
    error = std::string("the terminal type '") + term + "' cannot position the cursor";
    return nullptr;
  }

  EnsureUtf8CharacterType();
  tcgetattr(STDIN_FILENO, &g.saved);
  SaveHandlers();
  g.curses = newterm(term, stdout, stdin);
  if (g.curses == nullptr) {
    error = std::string("the terminal type '") + term + "' cannot be used";
    return nullptr;
  }
  g.open = true;
  g.owner = getpid();
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  if (has_colors()) {
    start_color();
    g.colours = true;
    // Sixteen foregrounds on eight backgrounds need 128 pairs.
    g.sixteen = COLORS >= 16 && COLOR_PAIRS > 128;
    MakePairs();
  }
  curs_set(1);
  g.alternate_screen = !Capability("rmcup").empty();
  PrepareRestoreBytes();
  PrepareColourStrings();
  g_dying = 0;
  g_resized = 0;
  InstallHandlers();
  g.input.clear();
  g.peeked.clear();
  g.latest = Screen();
  g.repaint = true;
  g.size_message = false;
  AskForSize();
  return std::unique_ptr<Terminal>(new Terminal());
}

Terminal::~Terminal() { Close(nullptr); }

void Terminal::Show(const Screen& screen, bool urgent) {
  if (!g.open) return;
  g.latest = screen;
  g.pending = true;
  if (urgent || g_resized || Clock::now() - g.last_draw >= kDrawInterval) Draw();
}

void Terminal::Bell() {
  if (g.open) beep();
}

Key Terminal::Next(int wait_ms) {
  if (!g.peeked.empty()) return std::exchange(g.peeked, Key{});
  if (!g.open) return {};
  return ReadKey(wait_ms);
}

bool Terminal::Waiting(int wait_ms) {
  if (g.peeked.empty() && g.open) g.peeked = ReadKey(wait_ms);
  return !g.peeked.empty();
}

void Terminal::Interruptible(bool on) {
  if (!g.open) return;
  termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  static cc_t quit = _POSIX_VDISABLE, suspend = _POSIX_VDISABLE;
  if (on) {
    // Ctrl+C only: suspending or quitting with a core dump from under a
    // running command would leave the terminal in no state to come back to.
    quit = t.c_cc[VQUIT];
    suspend = t.c_cc[VSUSP];
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_lflag |= ISIG;
  } else {
    t.c_cc[VQUIT] = quit;
    t.c_cc[VSUSP] = suspend;
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

void Terminal::Close(const Screen* last) {
  if (!g.open) return;
  RestoreNow();
  if (!last) return;
  if (g.alternate_screen)
    PrintLastScreen(*last);
  else
    PlaceCursorBelow(*last);
}

}  // namespace glimmon
