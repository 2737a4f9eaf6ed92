// Keys: bytes read from stdin without waiting and decoded by keys.h;
// Ctrl+C and a closed terminal end the program.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/cleanup.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "platform/terminal_state.h"

namespace glimmon {
namespace tty {
namespace {

[[noreturn]] void HangUp() {
  RestoreNow();
  CleanUp();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

// Ctrl+C arrives as a byte in raw mode; it ends the program as the
// interrupt would.
[[noreturn]] void Interrupt() {
  RestoreNow();
  CleanUp();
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

}  // namespace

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

}  // namespace tty

using namespace tty;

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

}  // namespace glimmon
