// The console: the screen model, its mirror on a display, and the keyboard.
// Screen operations work on the model and never fail; the display is told
// after each of them and draws when it sees fit.
#pragma once
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/screen.h"
#include "platform/step.h"

namespace glimmon {

class Console {
 public:
  Console(Display& display, KeySource& keys) : display_(display), keys_(keys) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  void Colour(int fg);
  void Colour(int fg, int bg);
  void Window(int top, int bottom);
  void WholeScreen();
  void Clear();
  void Locate(int row, int col);
  int Row() const { return screen_.Row(); }
  int Col() const { return screen_.Col(); }
  // Text at the cursor, the cursor left behind it.
  void Text(std::string_view text);
  // Text, then the line end.
  void Line(std::string_view text = {});
  void LineEnd();
  // Row 25 is ordinary text here; kept as a named step of the start-up.
  void HideKeyLabels() {}

  // Polls the keyboard: the next key, or the empty key when none is waiting.
  // Between polls with no other step in between (a loop that only polls)
  // it waits a few milliseconds for a key, so such loops do not spin; a
  // loop that works between polls (printing) is never held up.
  Key Poll();
  // Shows the prompt, echoes what is typed (Backspace edits, ESC clears it),
  // returns the text at Enter, which moves the cursor to column 1 of the
  // next row. Extended keys are ignored.
  std::string LineInput(std::string_view prompt);
  // Waits `seconds`; a key ends the wait at once and stays for the next read.
  void Delay(double seconds);
  // Draws everything now (before a wait, a command, or the end).
  void Flush();
  void Bell() { display_.Bell(); }

 private:
  void Changed() { display_.Show(screen_, false); }

  Screen screen_;
  uint64_t steps_at_last_poll_ = ~uint64_t{0};
  Display& display_;
  KeySource& keys_;
};

}  // namespace glimmon
