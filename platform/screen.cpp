/*
 * Keeps a grid of coloured character cells, a cursor and a window of rows that scrolls. Write puts
 * bytes at the cursor and calls NextRow once a character follows a full row; LineEnd calls it
 * directly. NextRow moves the cursor down or, on the window's bottom row, shifts the window up.
 */
#include "platform/screen.h"

#include <algorithm>

namespace glimmon {

Screen::Screen() = default;

void Screen::SetColour(int fg) { fg_ = fg & 15; }
void Screen::SetColour(int fg, int bg) {
  fg_ = fg & 15;
  bg_ = bg & 7;
}

void Screen::SetWindow(int top, int bottom) {
  // The bottom is clamped against the clamped top, so the window keeps at least one row: 30, 5
  // becomes 25, 25.
  top_ = std::clamp(top, 1, kRows);
  bottom_ = std::clamp(bottom, top_, kRows);
  row_ = top_;
  col_ = 1;
  pending_wrap_ = false;
  ++version_;
}

void Screen::ResetWindow() { SetWindow(1, kRows); }

void Screen::Clear() {
  for (int r = top_; r <= bottom_; ++r)
    cells_[r - 1].fill(Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)});
  row_ = top_;
  col_ = 1;
  pending_wrap_ = false;
  ++version_;
}

void Screen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  pending_wrap_ = false;
  ++version_;
}

void Screen::NextRow() {
  col_ = 1;
  // Cleared here so that LineEnd after exactly 80 characters moves one row, not two.
  pending_wrap_ = false;
  if (row_ < bottom_ || row_ > bottom_) {
    // Below the window (after a Locate outside it) the cursor simply moves on.
    if (row_ < kRows) ++row_;
    return;
  }
  ++scrolls_;
  // Top down, so each row is read before it is overwritten.
  for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
  cells_[bottom_ - 1].fill(Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)});
}

void Screen::Write(std::string_view text) {
  for (char c : text) {
    if (pending_wrap_) NextRow();
    cells_[row_ - 1][col_ - 1] =
        Cell{static_cast<uint8_t>(c), static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
    if (col_ == kCols)
      pending_wrap_ = true;
    else
      ++col_;
  }
  ++version_;
}

void Screen::LineEnd() {
  NextRow();
  ++version_;
}

std::string Screen::RowText(int row) const {
  std::string s(kCols, ' ');
  for (int c = 0; c < kCols; ++c) s[c] = static_cast<char>(cells_[row - 1][c].ch);
  return s;
}

}  // namespace glimmon
