/*
 * Drives the screen model through writes, cursor moves and windows, then checks the cursor, the
 * row texts and the cell colours. The cursor and row checks come from a table, each case run on a
 * fresh Screen by one parameterised test. Rows and columns count from 1, and a character in column
 * 80 does not wrap until the next one is written.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace glimmon {
namespace {

// For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
// is erased and the row compares equal to an empty text.
std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

struct Case {
  const char* name;
  std::function<void(Screen&)> act;
  int row, col;              // cursor afterwards
  std::vector<std::pair<int, std::string>> rows;  // expected row texts
};

class ScreenModel : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenModel, CursorAndRows) {
  const Case& c = GetParam();
  Screen s;
  c.act(s);
  EXPECT_EQ(s.Row(), c.row) << c.name;
  EXPECT_EQ(s.Col(), c.col) << c.name;
  for (const auto& [row, text] : c.rows) EXPECT_EQ(Trim(s.RowText(row)), text) << c.name << " row " << row;
}

const std::string k80(80, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenModel,
    ::testing::Values(
        Case{"80 characters then a line end take one row",
             [](Screen& s) { s.Write(k80); s.LineEnd(); s.Write("next"); }, 2, 5, {{1, k80}, {2, "next"}}},
        Case{"the 81st character wraps", [](Screen& s) { s.Write(k80 + "y"); }, 2, 2, {{1, k80}, {2, "y"}}},
        Case{"a character in column 80 leaves the cursor there",
             [](Screen& s) { s.Locate(5, 80); s.Write("z"); }, 5, 80, {{5, std::string(79, ' ') + "z"}}},
        Case{"a line end in column 1 still moves down",
             [](Screen& s) { s.LineEnd(); s.LineEnd(); s.Write("a"); }, 3, 2, {{3, "a"}}},
        Case{"output scrolls only the window",
             [](Screen& s) {
               s.Write("frame"); s.SetWindow(4, 25);
               // The window has 22 rows, 4 to 25, so the 22nd and 23rd line ends each scroll it:
               // line0 and line1 are lost, line2 reaches row 4 and row 25 is left empty.
               for (int i = 0; i < 23; ++i) { s.Write("line" + std::to_string(i)); s.LineEnd(); }
             },
             25, 1, {{1, "frame"}, {4, "line2"}, {24, "line22"}, {25, ""}}},
        Case{"the wrap of the bottom row scrolls the window",
             [](Screen& s) { s.SetWindow(4, 25); s.Locate(25, 1); s.Write(k80 + "w"); }, 25, 2,
             {{24, k80}, {25, "w"}}},
        Case{"clearing empties the window only",
             [](Screen& s) {
               s.Write("top"); s.SetWindow(4, 25); s.Locate(10, 3); s.Write("gone"); s.Clear();
             },
             4, 1, {{1, "top"}, {10, ""}}},
        Case{"resetting the window makes clearing empty everything",
             [](Screen& s) { s.Write("top"); s.SetWindow(4, 25); s.ResetWindow(); s.Clear(); }, 1, 1,
             {{1, ""}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ScreenModelColours, CellsKeepTheColoursTheyWereWrittenIn) {
  Screen s;
  s.SetColour(14);
  s.Write("Y");
  s.SetColour(0, 3);
  s.Write("b");
  s.SetColour(7, 0);
  s.Write("w");
  EXPECT_EQ(s.At(1, 1), (Cell{'Y', 14, 0}));
  EXPECT_EQ(s.At(1, 2), (Cell{'b', 0, 3}));
  EXPECT_EQ(s.At(1, 3), (Cell{'w', 7, 0}));
}

// Nothing is written at row 12, so its background can only have come from Clear.
TEST(ScreenModelColours, ClearingUsesTheCurrentBackground) {
  Screen s;
  s.SetColour(7, 3);
  s.Clear();
  EXPECT_EQ(s.At(12, 40).bg, 3);
}

// The window has two rows, so the second line end falls on its bottom row and scrolls: b moves up
// to row 2 and a is lost.
TEST(ScreenModelColours, ScrollingBringsInAnEmptyRow) {
  Screen s;
  s.SetWindow(2, 3);
  s.Write("a");
  s.LineEnd();
  s.Write("b");
  s.LineEnd();
  EXPECT_EQ(Trim(s.RowText(2)), "b");
  EXPECT_EQ(Trim(s.RowText(3)), "");
}

}  // namespace
}  // namespace glimmon
