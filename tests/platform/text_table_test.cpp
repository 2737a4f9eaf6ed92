/*
 * Exercises a resizable table of texts: access inside and outside its bounds, a very large row
 * count, and resizing with long texts. The table is used inside Run so that a refused access is
 * reported on the emulated screen instead of ending the test. After Run the screen is read back,
 * either to count those reports or to show that there were none.
 */
#include "platform/text_table.h"

#include <gtest/gtest.h>

#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

TEST(TextTable, HoldsTextsWithinItsBoundsAndRefusesTheRest) {
  testing::InProcess p;
  p.Run([](Glimmon&) {
    TextTable t(3, 5);
    EXPECT_EQ(t.LastRow(), 3);
    EXPECT_EQ(t.LastColumn(), 5);
    t.Set(3, 5, "corner");
    t.Set(1, 4, "         0      0");
    t.Set(1, 4, "longer text than before");
    t.Set(2.5, 1, "rounded");  // to the nearest: row 3 (2.5 rounds away from zero)
    t.Set(4, 0, "outside");    // refused
    t.Set(0, -0.6, "outside"); // column -1: refused
    EXPECT_EQ(t.Get(3, 5), "corner");
    EXPECT_EQ(t.Get(1, 4), "longer text than before");
    EXPECT_EQ(t.Get(3, 1), "rounded");
    // Row 0 and column 0 belong to the table, so an unset cell there reads as empty without a
    // report.
    EXPECT_EQ(t.Get(0, 0), "");
    EXPECT_EQ(t.Get(4, 0), "");
    // The whole-index forms see the same cells and refuse the same bounds.
    t.SetAt(2, 3, "whole");
    t.SetAt(2, 3, "whole, longer");
    // CharsAt gives writable access to the stored text, so the change shows through both ViewAt
    // and Get.
    t.CharsAt(2, 3)[0] = 'W';
    EXPECT_EQ(t.ViewAt(2, 3), "Whole, longer");
    EXPECT_EQ(t.Get(2, 3), "Whole, longer");
    EXPECT_EQ(t.ViewAt(3, 5), "corner");
    t.SetAt(2, 6, "outside");             // refused
    EXPECT_EQ(t.ViewAt(-1, 0), "");        // refused
    EXPECT_TRUE(t.CharsAt(4, 0).empty());  // refused
    EXPECT_TRUE(t.CharsAt(0, 0).empty());  // empty, not refused
    t.Create(1, 1);  // discards everything
    EXPECT_EQ(t.Get(1, 1), "");
    // This cell held "corner" before Create; now it lies outside the bounds and is the fourth
    // refused read.
    EXPECT_EQ(t.Get(3, 5), "");
  });
  int reports = 0;
  for (int r = 1; r <= 25; ++r)
    if (p.Row(r).rfind("Error  9  in line", 0) == 0) ++reports;
  EXPECT_EQ(reports, 7) << "three refused writes and four refused reads";
}

}  // namespace
}  // namespace glimmon

namespace glimmon {
namespace {

TEST(TextTable, TakesARowForEachOfAHundredThousandDirectories) {
  testing::InProcess p;
  p.Run([](Glimmon&) {
    TextTable t(100000, 5);
    // A row number this large does not fit in sixteen bits.
    t.Set(100000, 5, "deep");
    EXPECT_EQ(t.Get(100000, 5), "deep");
  });
  EXPECT_EQ(p.Row(1), "") << "no error";
}

}  // namespace
}  // namespace glimmon

namespace glimmon {
namespace {

TEST(TextTable, GrowsAndShrinksKeepingItsRowsAndTakesTextsOfAnyLength) {
  testing::InProcess p;
  p.Run([](Glimmon&) {
    TextTable t(0, 2);
    const std::string long_text(300'000, 'L');  // longer than a block of the arena
    for (int r = 1; r <= 5000; ++r) {
      // The row must exist before Set can fill it. Growing one row at a time puts row 1 through
      // 4,999 further resizes.
      t.Resize(r);
      t.Set(r, 1, "row " + std::to_string(r));
    }
    t.Set(2500, 2, long_text);
    EXPECT_EQ(t.LastRow(), 5000);
    EXPECT_EQ(t.Get(1, 1), "row 1");
    EXPECT_EQ(t.Get(4999, 1), "row 4999");
    EXPECT_EQ(t.Get(2500, 2), long_text);
    t.Set(2500, 2, std::string(300'000, 'M'));  // same length: in place
    EXPECT_EQ(t.Get(2500, 2), std::string(300'000, 'M'));
    // Drops rows 3001 to 5000. Growing to 4000 afterwards must not bring back "row 3001".
    t.Resize(3000);
    EXPECT_EQ(t.LastRow(), 3000);
    t.Resize(4000);
    EXPECT_EQ(t.Get(3000, 1), "row 3000");
    EXPECT_EQ(t.Get(3001, 1), "") << "a row that comes back is empty";
    EXPECT_EQ(t.Get(4000, 0), "");
  });
  EXPECT_EQ(p.Row(1), "") << "no error";
}

}  // namespace
}  // namespace glimmon
