#include "platform/console.h"

#include <chrono>
#include <vector>

#include "codepage/glyphs.h"

namespace glimmon {
namespace {
constexpr unsigned char kDelete = 127;  // what many terminals send for Backspace
}  // namespace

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
  // An unchanged step count means the caller has done nothing but poll since last time, so this
  // poll may wait for a key.
  bool only_polling = g_steps_begun == steps_at_last_poll_;
  steps_at_last_poll_ = g_steps_begun;
  return keys_.Next(only_polling ? 10 : 0);
}

std::string Console::LineInput(std::string_view prompt) {
  constexpr size_t kMaxLength = 255;
  Text(prompt);
  std::string typed;
  // Where each typed character was echoed (and how often the window had
  // scrolled then), so Backspace can blank it wherever it has moved to.
  struct Spot {
    int row, col;
    uint64_t scrolls;
  };
  std::vector<Spot> spots;
  auto erase_last = [&] {
    Spot spot = spots.back();
    long row = spot.row - static_cast<long>(screen_.Scrolls() - spot.scrolls);
    if (row >= screen_.WindowTop()) {
      screen_.Locate(static_cast<int>(row), spot.col);
      screen_.Write(" ");
      screen_.Locate(static_cast<int>(row), spot.col);
    }
    spots.pop_back();
    typed.pop_back();
  };
  for (;;) {
    Key key = Poll();
    if (key.empty()) continue;
    unsigned char c = static_cast<unsigned char>(key[0]);
    if (c == 0) continue;  // extended keys do nothing here
    if (c == control::kCarriageReturn) break;  // Enter
    if (c == control::kBackspace || c == kDelete) {
      if (!typed.empty()) erase_last();
    } else if (c == control::kEsc) {
      while (!typed.empty()) erase_last();
    } else if (c >= 32 && typed.size() < kMaxLength) {
      typed.push_back(static_cast<char>(c));
      screen_.Write(std::string_view(&typed.back(), 1));
      // A character in column 80 leaves the cursor on it; any other moves on.
      int col = screen_.PendingWrap() ? Screen::kCols : screen_.Col() - 1;
      spots.push_back({screen_.Row(), col, screen_.Scrolls()});
    }
    Changed();
  }
  LineEnd();
  return typed;
}

void Console::Delay(double seconds) {
  // Whatever announces the pause must be drawn before it starts.
  Flush();
  keys_.Waiting(static_cast<int>(seconds * 1000));
}

}  // namespace glimmon
