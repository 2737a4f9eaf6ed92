// The 80x25 colour text screen as plain data: the one truth of what is on the
// screen. Rows and columns count from 1. Makes no terminal call; the terminal
// layer copies it, tests read it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace glimmon {

// The PC text colours the program draws with (foreground 0-15, background 0-7).
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kGreen = 2;        // the frame's rules
inline constexpr int kCyan = 3;         // the viewer's key-help bar
inline constexpr int kWhite = 7;        // ordinary text
inline constexpr int kYellow = 14;      // the frame's title line
inline constexpr int kBrightWhite = 15; // emphasis and warnings
}  // namespace colour

struct Cell {
  uint8_t ch = ' ';  // code page 437 byte
  uint8_t fg = colour::kWhite;
  uint8_t bg = colour::kBlack;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();

  void SetColour(int fg);
  void SetColour(int fg, int bg);
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }

  // The text window: output scrolls inside it and clearing empties it.
  void SetWindow(int top, int bottom);
  void ResetWindow();
  int WindowTop() const { return top_; }
  int WindowBottom() const { return bottom_; }

  // Empties the window in the current background; cursor to its first row.
  void Clear();
  void Locate(int row, int col);
  int Row() const { return row_; }
  int Col() const { return col_; }
  // The last write filled column 80; the next character goes to the next row.
  bool PendingWrap() const { return pending_wrap_; }

  // Writes code page 437 bytes at the cursor. A character in column 80
  // leaves the cursor there; it wraps only when a further character follows.
  void Write(std::string_view text);
  // Cursor to column 1 of the next row, scrolling the window at its bottom.
  void LineEnd();

  const Cell& At(int row, int col) const { return cells_[row - 1][col - 1]; }
  // The row's characters (80 bytes, code page 437).
  std::string RowText(int row) const;
  // Bumped by every change of a cell or the cursor, so a mirror can tell
  // whether it has anything to redraw.
  uint64_t Version() const { return version_; }
  // How often the window has scrolled, so a position remembered earlier
  // can be followed up the screen.
  uint64_t Scrolls() const { return scrolls_; }

 private:
  void NextRow();

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  int fg_ = 7, bg_ = 0;
  int top_ = 1, bottom_ = kRows;
  int row_ = 1, col_ = 1;
  bool pending_wrap_ = false;  // the last write filled column 80
  uint64_t version_ = 0;
  uint64_t scrolls_ = 0;
};

}  // namespace glimmon
