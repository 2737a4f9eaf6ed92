#include <gtest/gtest.h>

#include <string>

#include "report/format.h"

namespace glimmon {
namespace {

struct Case {
  std::string input, output;
};

std::string Blanks(int n) { return std::string(n, ' '); }

TEST(FormatThousands, GroupsAndRightJustifiesInFourteen) {
  const Case cases[] = {
      {"1234567", Blanks(5) + "1,234,567"},
      {Blanks(5) + "12345", Blanks(8) + "12,345"},
      {"123", Blanks(11) + "123"},
      {"1234567890", Blanks(1) + "1,234,567,890"},
      {"", Blanks(14)},
      {Blanks(10), Blanks(14)},
      {"0", Blanks(13) + "0"},
      {"12", Blanks(12) + "12"},
      {"1000", Blanks(9) + "1,000"},
      {"100000", Blanks(7) + "100,000"},
      {"12345678901", "12,345,678,901"},
      // Every character after the leading blanks counts as a digit,
      // trailing blanks included.
      {"-123", Blanks(9) + "-,123"},
      {"1234 ", Blanks(8) + "12,34 "},
      // Longer results keep every digit instead of being cut to 14.
      {"123456789012", "123,456,789,012"},
      {"  12345678901234", "12,345,678,901,234"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.input), c.output) << "input \"" << c.input << "\"";
}

}  // namespace
}  // namespace glimmon
