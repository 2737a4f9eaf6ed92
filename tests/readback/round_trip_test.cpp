// Reports written by the real tree pass and report writer read back as the
// directories they were written from, in both stored forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readback/report_reader.h"
#include "tests/readback/readback_fixture.h"

namespace glimmon::testing {
namespace {

struct TreeCase {
  std::string what;
  std::vector<TreeDir> tree;
};

// A chain 30 deep (wider than a page: the margin goes), with a later
// sibling half-way down, so bars pass through some levels and not others.
std::vector<TreeDir> Deep() {
  std::vector<TreeDir> tree = {{"C:\\", 0, "1", 1}};
  for (int d = 1; d <= 30; ++d) tree.push_back({"LEVEL" + std::to_string(d), d, std::to_string(d * 100), d});
  tree.push_back({"SIDE", 10, "7", 1});
  tree.push_back({"SIDE2", 11, "0", 0});
  tree.push_back({"LAST", 1, "12", 2});
  return tree;
}

// 400 siblings, some with two children of their own.
std::vector<TreeDir> Wide() {
  std::vector<TreeDir> tree = {{"C:\\", 0, "0", 0}};
  for (int i = 0; i < 400; ++i) {
    tree.push_back({"D" + std::to_string(1000 + i), 1, std::to_string(i * 1001), i % 13});
    if (i % 50 == 7) {
      tree.push_back({"SUB1", 2, "5", 1});
      tree.push_back({"SUB2", 2, "0", 0});
    }
  }
  return tree;
}

// Names that look like the report's own digits, commas, blanks and
// connectors, and the widest line a name with trailing blanks.
std::vector<TreeDir> OddNames() {
  return {{"C:\\", 0, "3", 1},
          {"2024", 1, "0", 0},
          {"1,234", 1, "1234", 1},
          {"a 12", 1, "12", 12},
          {"caf?", 1, "5", 1},
          {"caf?", 1, "6", 1},
          {"\xC3\xC4\xC4\xC4x", 1, "1", 1},             // ├───x
          {"\xC0\xC4\xC4\xC4in", 2, "999", 3},          // └───in below it
          {"\xB3   y", 2, "0", 0},                        // │   y
          {"x  ", 1, "7", 2},
          {" lead", 2, "8", 1},
          {"a name as wide as any    ", 3, "100", 1},
          {"\xC0", 1, "1000", 1},                        // └
          {"n\xFF", 1, "0", 0}};                          // ends in a no-break blank
}

// Sizes past 2^64 and file counts of seven digits and more.
std::vector<TreeDir> HugeCounts() {
  return {{"C:\\", 0, "0", 0},
          {"BIG", 1, "123456789012345678901234", 12345678},
          {"PAST64", 1, "18446744073709551616", 9999999},
          {"MANY", 1, "0", 123456789012LL},
          {"SMALL", 2, "1", 1}};
}

TEST(ReadBack, ReportsReadBackAsTheirTrees) {
  const TreeCase cases[] = {
      {"one directory", {{"C:\\", 0, "5", 1}}},
      {"deep", Deep()},
      {"wide", Wide()},
      {"odd names", OddNames()},
      {"huge counts", HugeCounts()},
  };
  for (const TreeCase& c : cases) {
    for (bool utf8 : {false, true}) {
      SCOPED_TRACE(c.what + (utf8 ? ", UTF-8" : ", code page 437"));
      std::string text = ReportOf(c.tree, utf8);
      readback::StoredReport report;
      std::string error;
      ASSERT_TRUE(readback::ParseReport(text, report, error)) << error << "\n" << text;
      EXPECT_EQ(report.utf8, utf8);
      EXPECT_EQ(Describe(report), Describe(c.tree));
    }
  }
}

}  // namespace
}  // namespace glimmon::testing
