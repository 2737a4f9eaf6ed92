// The terminal through ncursesw. Curses only draws: keys are read as bytes
// from stdin and decoded by keys.h, so no curses key code leaves the
// terminal's files. This file opens and closes the terminal;
// terminal_state.h says how the rest of the work is shared.
#include "platform/terminal.h"

#include "platform/terminal_state.h"

#include <term.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/keys.h"

namespace glimmon {
namespace tty {

TerminalState g;

namespace {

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

}  // namespace

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(s);
}

// A capability with its parameters filled in (tiparm reads only as many
// as the capability takes).
std::string ParamCapability(const char* name, int a, int b) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  const char* out = tiparm(s, a, b);
  return out ? WithoutPadding(out) : "";
}

}  // namespace tty

namespace {

// Where the locale's character type cannot hold the Unicode characters,
// take a UTF-8 one for it; the other categories stay as they are.
void EnsureUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name) && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
}

}  // namespace

using namespace tty;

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
