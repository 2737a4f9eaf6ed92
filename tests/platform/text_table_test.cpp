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
    EXPECT_EQ(t.Get(0, 0), "");
    EXPECT_EQ(t.Get(4, 0), "");
    t.Create(1, 1);  // discards everything
    EXPECT_EQ(t.Get(1, 1), "");
    EXPECT_EQ(t.Get(3, 5), "");
  });
  int reports = 0;
  for (int r = 1; r <= 25; ++r)
    if (p.Row(r).rfind("Error  9  in line", 0) == 0) ++reports;
  EXPECT_EQ(reports, 4) << "two refused writes and two refused reads";
}

}  // namespace
}  // namespace glimmon

namespace glimmon {
namespace {

TEST(TextTable, TakesARowForEachOfAHundredThousandDirectories) {
  testing::InProcess p;
  p.Run([](Glimmon&) {
    TextTable t(100000, 5);
    t.Set(100000, 5, "deep");
    EXPECT_EQ(t.Get(100000, 5), "deep");
  });
  EXPECT_EQ(p.Row(1), "") << "no error";
}

}  // namespace
}  // namespace glimmon
