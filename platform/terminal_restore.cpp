// Giving the terminal back: on every way out, signals included, the modes,
// attributes, cursor and normal screen are restored.
#include <curses.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fd/fd.h"
#include "platform/cleanup.h"
#include "platform/terminal_state.h"

namespace glimmon::tty {

volatile sig_atomic_t g_resized = 0;

namespace {

// What a signal handler writes to give the terminal back: it may call
// neither curses nor malloc, so the bytes are prepared at Open.
char g_restore_bytes[256];
size_t g_restore_length = 0;
volatile sig_atomic_t g_dying = 0;

// Async-signal-safe: modes back, attributes off, cursor on, normal screen.
void RestoreFromSignal() {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g.saved);
  WriteAll(STDOUT_FILENO, g_restore_bytes, g_restore_length);
}

void RestoreSignalHandlers() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g.previous[i], nullptr);
  sigaction(SIGWINCH, &g.previous_winch, nullptr);
}

}  // namespace

// The ordinary restore, outside signal handlers.
void RestoreNow() {
  if (!g.open || getpid() != g.owner) return;
  g.open = false;
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &g.saved);
  RestoreSignalHandlers();
}

namespace {

void OnDeadlySignal(int sig) {
  if (!g_dying && g.open && getpid() == g.owner) {
    g_dying = 1;
    RestoreFromSignal();
    CleanUp();  // the running command and spoolers end with us
  }
  // End as the signal would have ended us, so the parent sees 128+sig.
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnResize(int) { g_resized = 1; }

void OnExit() { RestoreNow(); }

}  // namespace

// Taken before curses installs handlers of its own, so that Close gives
// back the program's, not curses'.
void SaveHandlers() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], nullptr, &g.previous[i]);
  sigaction(SIGWINCH, nullptr, &g.previous_winch);
}

void InstallHandlers() {
  g_dying = 0;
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

}  // namespace glimmon::tty
