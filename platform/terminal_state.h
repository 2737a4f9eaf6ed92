// The one terminal of the process, shared by the files that draw on it
// (terminal_draw.cpp), read its keys (terminal_input.cpp) and give it back
// on every way out (terminal_restore.cpp). The state is process-wide
// because the signal handlers need it. Internal to the platform.
#pragma once
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>

#include "platform/display.h"
#include "platform/screen.h"

namespace glimmon::tty {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kDrawInterval{40};  // at most 25 frames a second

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

extern TerminalState g;
extern volatile sig_atomic_t g_resized;

// terminal.cpp: terminfo strings without padding.
std::string Capability(const char* name);
std::string ParamCapability(const char* name, int a, int b = 0);

// terminal_draw.cpp
void PrepareColourStrings();
void MakePairs();
void Draw();
void ServiceScreen();
void AskForSize();
void PlaceCursorBelow(const Screen& s);
void PrintLastScreen(const Screen& s);

// terminal_input.cpp
Key ReadKey(int wait_ms);

// terminal_restore.cpp
void PrepareRestoreBytes();
void SaveHandlers();
void InstallHandlers();
void RestoreNow();  // outside signal handlers

}  // namespace glimmon::tty
