// Counts and rows past 2^24, where a single-precision counter stops: the
// loops over the directory rows end, and the counts keep every digit in
// their texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ranges>

#include "flow/numbers.h"
#include "model/branch_table.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

TEST(DirectoryRows, EndAfterTheLastOfMoreThanSixteenMillionDirectories) {
  InProcess p;
  for (int64_t count : {int64_t{0}, int64_t{1}, int64_t{16'777'216}, int64_t{16'777'217}}) {
    p.g.DirectoryCount = count;
    auto rows = branch::DirectoryRows(p.g);
    EXPECT_EQ(std::ranges::distance(rows), count);
    // The last few rows walked as a loop walks them: they end right after
    // the last directory.
    const int64_t skipped = std::max<int64_t>(count - 3, 0);
    int64_t seen = skipped, last = skipped;
    for (auto r = std::ranges::next(rows.begin(), skipped); r != rows.end(); ++r) {
      ++seen;
      last = *r;
    }
    EXPECT_EQ(seen, count);
    EXPECT_EQ(last, count);
  }
}

TEST(NumberTexts, KeepEveryDigitOfLargeCounts) {
  EXPECT_EQ(NumberItem(16'777'217), " 16777217 ");
  EXPECT_EQ(StoredNumber(9'007'199'254'740'993), " 9007199254740993");
  EXPECT_EQ(NumberItem(-53), "-53 ");
  EXPECT_EQ(StoredNumber(INT64_MIN), "-9223372036854775808");
}

TEST(BranchDepths, AreKeptAsNumbersForEveryRowOfTheTable) {
  InProcess p;
  p.Run([](Glimmon& g) {
    ASSERT_TRUE(branch::CreateTable(g, 3));
    branch::SetDepth(g, 3, 40);
    branch::SetDepth(g, 4, 7);  // outside: no effect
    EXPECT_EQ(branch::Depth(g, 3), 40);
    EXPECT_EQ(branch::Depth(g, 4), 0);
    EXPECT_EQ(branch::Depth(g, 1), 0);
  });
}

}  // namespace
}  // namespace glimmon::testing
