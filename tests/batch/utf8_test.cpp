// The report's conversion to UTF-8 in pieces, wherever a piece ends.
#include <gtest/gtest.h>

#include "batch/deliver.h"
#include "tests/batch/batch_harness.h"

namespace glimmon::batch {
namespace {

// Every split point, two line ends in a row, a CR that is a character (in
// a report it never is, but the bytes must survive) and one at the very end.
TEST(BatchUtf8, PiecesSplitAnywhereGiveTheWholeConversion) {
  const std::string cp437 = "\xC3\xC4\xC4\xC4" "caf\x82\r\n\r\n\xB3   x\ry\r\nend\r";
  const std::string whole = "\u251C\u2500\u2500\u2500caf\u00E9\n\n\u2502   x\u266Ay\nend\u266A";
  for (size_t split = 0; split <= cp437.size(); ++split) {
    Utf8Lines lines;
    std::string got = lines.Convert(std::string_view(cp437).substr(0, split));
    got += lines.Convert(std::string_view(cp437).substr(split));
    got += lines.Finish();
    EXPECT_EQ(got, whole) << "split at " << split;
  }
  // And against the C library's converter, on a report's lines.
  const std::string report = "\xC0\xC4\xC4\xC4snow?\r\n\xCD\xCD\r\n";
  Utf8Lines lines;
  EXPECT_EQ(lines.Convert(report) + lines.Finish(), testing::Cp437ReportToUtf8(report));
}

}  // namespace
}  // namespace glimmon::batch
