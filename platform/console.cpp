#include "platform/console.h"

#include <chrono>
#include <utility>
#include <vector>

namespace glimmon {

void Console::Colour(int fg) { screen_.SetColour(fg); }
void Console::Colour(int fg, int bg) { screen_.SetColour(fg, bg); }
void Console::Window(int top, int bottom) { screen_.SetWindow(top, bottom); Changed(); }
void Console::WholeScreen() { screen_.ResetWindow(); Changed(); }
void Console::Clear() { screen_.Clear(); Changed(); }
void Console::Locate(int row, int col) { screen_.Locate(row, col); Changed(); }
void Console::Text(std::string_view text) { screen_.Write(text); Changed(); }
void Console::Line(std::string_view text) {
  screen_.Write(text);
  screen_.LineEnd();
  Changed();
}
void Console::LineEnd() { screen_.LineEnd(); Changed(); }

void Console::Flush() { display_.Show(screen_, true); }

Key Console::Poll() {
  Flush();
  bool only_polling = g_steps_begun == steps_at_last_poll_;
  steps_at_last_poll_ = g_steps_begun;
  return keys_.Next(only_polling ? 10 : 0);
}

std::string Console::LineInput(std::string_view prompt) {
  constexpr size_t kMaxLength = 255;
  Text(prompt);
  std::string typed;
  // Where each typed character was echoed, so Backspace can blank it.
  std::vector<std::pair<int, int>> spots;
  auto erase_last = [&] {
    auto [row, col] = spots.back();
    screen_.Locate(row, col);
    screen_.Write(" ");
    screen_.Locate(row, col);
    spots.pop_back();
    typed.pop_back();
  };
  for (;;) {
    Key key = Poll();
    if (key.empty()) continue;
    unsigned char c = static_cast<unsigned char>(key[0]);
    if (c == 0) continue;  // extended keys do nothing here
    if (c == 13) break;
    if (c == 8 || c == 127) {
      if (!typed.empty()) erase_last();
    } else if (c == 27) {
      while (!typed.empty()) erase_last();
    } else if (c >= 32 && typed.size() < kMaxLength) {
      typed.push_back(static_cast<char>(c));
      // A character in column 80 wraps only when the next one follows.
      int row = screen_.Row(), col = screen_.Col();
      if (!spots.empty() && spots.back() == std::pair{row, col}) {
        if (row < screen_.WindowBottom()) ++row;
        col = 1;
      }
      spots.emplace_back(row, col);
      screen_.Write(std::string_view(&typed.back(), 1));
    }
    Changed();
  }
  LineEnd();
  return typed;
}

void Console::Delay(double seconds) {
  Flush();
  keys_.Waiting(static_cast<int>(seconds * 1000));
}

}  // namespace glimmon
