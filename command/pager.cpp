/*
 * Passes text on to Output and, when paging, counts line feeds and waits for a key after each
 * screenful.
 */
#include "command/pager.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace glimmon::command {

Pager::Pager(Output& out, int fd, bool enabled) : out_(out) {
  if (!enabled || !isatty(fd) || !isatty(0)) return;
  winsize ws{};
  int rows = ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 2 ? ws.ws_row : 25;
  // A 25-row terminal gives pages of 23 lines; requiring more than 2 rows above keeps this from
  // reaching 0, which would turn paging off.
  page_ = rows - 2;  // room for the prompt and the line it leaves
}

void Pager::Write(std::string_view text) {
  if (page_ == 0) {
    out_.Write(text);
    return;
  }
  while (!text.empty()) {
    size_t eol = text.find('\n');
    size_t len = eol == std::string_view::npos ? text.size() : eol + 1;
    out_.Write(text.substr(0, len));
    text.remove_prefix(len);
    if (eol != std::string_view::npos && ++lines_ == page_) {
      Pause();
      lines_ = 0;
    }
  }
}

void Pager::Pause() {
  out_.Write("Press any key to continue . . .");
  // The page and prompt may still be buffered and must be visible before the read blocks.
  out_.Flush();
  termios saved{}, raw{};
  bool tty = tcgetattr(0, &saved) == 0;
  if (tty) {
    raw = saved;
    // Without ICANON the read returns at the first key instead of waiting for Enter.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
  }
  char key;
  (void)!read(0, &key, 1);
  if (tty) tcsetattr(0, TCSANOW, &saved);
  out_.Write("\r\n");
}

}  // namespace glimmon::command
