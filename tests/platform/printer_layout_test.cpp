/*
 * Runs one piece of printer output at a time through LayOutPiece, which returns the bytes to send
 * and updates the column through its reference argument. Each case therefore gives the column
 * before the piece and the one expected after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/printer.h"

namespace glimmon {
namespace {

struct Case {
  const char* name;
  int column;
  std::string piece;
  bool line_end;
  std::string bytes;
  int column_after;
};

TEST(PrinterChannel, EightyColumnRule) {
  const std::string x80(80, 'x'), x79(79, 'x'), x10(10, 'y');
  // Columns count from 0. At column 75 ten characters would reach 85, so a line end goes first and
  // the column finishes at 10; at 70 they reach exactly 80, which ends the line and sets it to 0.
  const Case cases[] = {
      {"a short line", 0, "abc", true, "abc\r\n", 0},
      {"exactly 80 characters end the line by themselves, then the line end", 0, x80, true,
       x80 + "\r\n\r\n", 0},
      {"80 characters without a line end", 0, x80, false, x80 + "\r\n", 0},
      {"81 characters continue on the next line", 0, x80 + "z", true, x80 + "\r\nz\r\n", 0},
      {"a piece longer than the room left starts a new line", 75, x10, false, "\r\n" + x10, 10},
      {"a piece that just fits stays on the line", 70, x10, false, x10 + "\r\n", 0},
      {"a long piece at column 0 is not preceded by a line end", 0, x79, false, x79, 79},
      {"control bytes take no column", 78, "\x1b\x07", false, "\x1b\x07", 78},
      {"CR sets the column back", 50, "\r", false, "\r", 0},
      {"a set-up sequence's printable bytes count", 0, std::string("\x07\x1b" "t\x01", 4), false,
       std::string("\x07\x1b" "t\x01", 4), 1},
      {"a form feed takes no column", 5, "\f", false, "\f", 5},
  };
  for (const Case& c : cases) {
    int column = c.column;
    EXPECT_EQ(LayOutPiece(c.piece, c.line_end, column), c.bytes) << c.name;
    EXPECT_EQ(column, c.column_after) << c.name;
  }
}

}  // namespace
}  // namespace glimmon
