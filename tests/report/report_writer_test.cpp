// Whole reports, compared byte for byte with the hand-written files in
// expected/, and what the writer stores back into the table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "report/report_writer.h"
#include "model/branch_table.h"
#include "tests/report/report_fixture.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

// 56 characters, so the four box characters of a branch make it 60 before Wide adds its suffix.
const std::string kLong = "THE_NAME_OF_THIS_DIRECTORY_IS_LONG_ENOUGH_TO_WIDEN_TREE_";

// The name picks the expected file and also names the test, so it must be unique and made of
// letters, digits and underscores, as GoogleTest demands.
struct ReportCase {
  std::string name;  // expected/<name>.txt
  Drive drive;
  int report_width;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// Each row counts only the files directly in its directory: UTIL has 0 bytes although ARC below it
// has 45,678. The rows add up to the totals, 4,627,022 bytes in 164 files.
Drive WorkedTree() {
  Drive d;
  d.total_bytes = "4627022";
  d.total_files = 164;
  d.branches = {{"C:\\", "12345", 5},          {"├───DOS", "2345678", 98},
                {"├───UTIL", "0", 0},           {"│   ├───ARC", "45678", 12},
                {"│   └───ZIP", "100", 1},       {"│       └───OLD", "1000", 2},
                {"└───WORK", "987654", 43},     {"    └───LETTERS", "1234567", 3}};
  return d;
}

Drive OneDirectory() {
  Drive d;
  d.spec = "D:";
  d.volume = " Volume in drive D is DATA";
  d.serial = " Volume Serial Number is 0F00-BA12";
  d.total_bytes = "1234";
  d.total_files = 5;
  d.branches = {{"D:\\", "1234", 5}};
  return d;
}

Drive Unread(Drive d, long long count) {
  d.unread = count;
  return d;
}

// Only the volume is blanked; the serial keeps the default from Drive.
Drive NoVolumeLine() {
  Drive d;
  d.spec = "A:";
  d.volume = "";
  d.total_bytes = "64500";
  d.total_files = 9;
  d.branches = {{"A:\\", "500", 2}, {"└───GAMES", "64000", 7}};
  return d;
}

// No number here reaches four digits, so none gets a comma.
Drive TotalsUnder1000() {
  Drive d;
  d.total_bytes = "899";
  d.total_files = 3;
  d.branches = {{"C:\\", "500", 2}, {"├───A", "0", 0}, {"└───B", "399", 1}};
  return d;
}

// TreeWidth + NumberWidth (17) + 2 makes the report as wide as `width`.
Drive Wide(const std::string& suffix) {
  Drive d;
  d.total_bytes = "12345678";
  d.total_files = 345;
  // With the suffix "A" the last line is 61 columns, and 61 + 17 + 2 = 80; "AB" gives 81, the
  // first width past 80 columns.
  d.branches = {{"C:\\", "1000000", 300}, {"├───SRC", "11345678", 45}, {"└───" + kLong + suffix, "0", 0}};
  return d;
}

Drive TenDigitCounts() {
  Drive d;
  d.total_bytes = "9999999999";
  d.total_files = 1236;
  d.branches = {{"C:\\", "9999999999", 1234}, {"├───BIG", "1000000000", 1}, {"└───SMALL", "7", 1}};
  return d;
}

// Counts wider than the listing's 10 and 7 digits; the tree is wide enough
// that the margin shrinks to 3.
Drive FourteenDigitCounts() {
  // The widest tree line, BACKUPS, takes 48 columns; with the margin of 3 that leaves 28 of the
  // report's 79 for the numbers.
  Drive d;
  d.total_bytes = "12345678901234";
  d.total_files = 12345678;
  d.branches = {{"C:\\", "12345678900000", 345},
                {"├───ARCHIVE", "1234", 234},
                {"│   └───BACKUPS_OF_EVERY_PROJECT_WRITTEN_IN_1994", "0", 0},
                {"└───TMP", "0", 12345099}};
  return d;
}

// A million files, as on the benchmark tree: a file count of seven digits
// still stands apart from the bytes.
Drive SevenDigitFileCount() {
  Drive d;
  d.total_bytes = "5621493552";
  d.total_files = 1000000;
  d.branches = {{"C:\\", "1000", 10}, {"└───DATA", "5621492552", 999990}};
  return d;
}

// With no branches, Fill leaves DirectoryCount and TreeWidth at 0, and the test's row and totals
// checks are skipped.
Drive ZeroDirectories() {
  Drive d;
  d.has_totals = false;
  return d;
}

// A listing without a totals line: the totals of row 0 stay empty.
Drive NoTotals(const std::string& dos_bytes) {
  // With no totals to go by, the rows decide the width: "7,654,321" is four characters longer than
  // "4,321", and the expected width goes from 31 to 35.
  Drive d;
  d.has_totals = false;
  d.branches = {{"C:\\", "1234", 5}, {"└───DOS", dos_bytes, 21}};
  return d;
}

// getline splits at LF, and the last character of each line, the CR, is cut off. The LF that ends
// the report adds no empty line, so the size is the number of lines.
std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
  return lines;
}

class WholeReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(WholeReport, MatchesExpectedFileAndStoresItsLayout) {
  const ReportCase& c = GetParam();
  InProcess ip;
  EXPECT_EQ(ip.Run([&](Glimmon& g) {
    Fill(g, c.drive);
    WriteReport(g);
  }), -1);
  const std::string report = ip.dir.Read("GLIMMON.TXT");
  EXPECT_EQ(report, ExpectedReport(c.name));

  Glimmon& g = ip.g;
  EXPECT_EQ(ReportWidth(g), c.report_width);
  EXPECT_EQ(g.ReportLines, static_cast<int64_t>(Lines(report).size()));
  // The size column now holds each row's number field: the end of its line.
  std::vector<std::string> lines = Lines(report);
  // Seven lines come before the first row, so row r is at index 6 + r. The second condition keeps
  // a report that is too short from being read past its end, since a failed EXPECT above does not
  // stop the test.
  for (size_t r = 1; r <= c.drive.branches.size() && 6 + r < lines.size(); ++r) {
    std::string field = g.BranchTable.Get(static_cast<int64_t>(r), branch::kSize);
    const std::string& line = lines[6 + r];
    // Without the min, a field longer than its line would make the unsigned difference wrap and
    // substr throw; with it, the comparison simply fails.
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), field.size())), field) << "row " << r;
  }
  if (c.drive.branches.size() > 1) {
    // Counted from the end because the number of rows varies; unread directories put one more line
    // after the totals. A report of a single directory is not checked for this line.
    const std::string& totals_line = lines[lines.size() - (c.drive.unread > 0 ? 5 : 4)];
    std::string totals = g.BranchTable.Get(0, branch::kTotals);
    // The 9 steps over the label, "Totals:" and two blanks, so that the rest of the line must
    // equal the stored field exactly.
    EXPECT_EQ(totals_line.substr(totals_line.find("Totals:  ") + 9), totals);
  }
}

// The last value of each case is the expected ReportWidth. A new case also needs its file in
// expected/.
INSTANTIATE_TEST_SUITE_P(
    Trees, WholeReport,
    ::testing::Values(ReportCase{"worked_tree", WorkedTree(), 43}, ReportCase{"one_directory", OneDirectory(), 27},
                      ReportCase{"no_volume_line", NoVolumeLine(), 34},
                      ReportCase{"totals_under_1000", TotalsUnder1000(), 29},
                      ReportCase{"width_80", Wide("A"), 80}, ReportCase{"width_81", Wide("AB"), 81},
                      ReportCase{"ten_digit_counts", TenDigitCounts(), 41},
                      ReportCase{"fourteen_digit_counts", FourteenDigitCounts(), 79},
                      ReportCase{"seven_digit_file_count", SevenDigitFileCount(), 41},
                      ReportCase{"zero_directories", ZeroDirectories(), 24},
                      ReportCase{"no_totals", NoTotals("4321"), 31},
                      ReportCase{"count_wider_than_totals", NoTotals("7654321"), 35},
                      ReportCase{"unread_directories", Unread(WorkedTree(), 3), 43},
                      ReportCase{"one_directory_unread", Unread(OneDirectory(), 1), 27}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(ReportWriter, OverwritesAnExistingReportWithoutAsking) {
  InProcess ip;
  // Far longer than the new report, so any old bytes left behind it would break the comparison.
  ip.dir.Write("GLIMMON.TXT", std::string(100000, 'x') + "\r\n");
  EXPECT_EQ(ip.Run([](Glimmon& g) {
    Fill(g, OneDirectory());
    WriteReport(g);
  }), -1);
  EXPECT_EQ(ip.dir.Read("GLIMMON.TXT"), ExpectedReport("one_directory"));
}

TEST(ReportWriter, ShowsItsProgressThenFinishedAndCueOne) {
  InProcess ip;
  EXPECT_EQ(ip.Run([](Glimmon& g) {
    Console& con = g.machine.console;
    con.Window(4, 25);
    con.Clear();
    // No line end follows, so the cursor stays on row 4 and the writer has to begin its own
    // message on row 5.
    con.Text("       Refining the tree...");  // left open by the tree building
    Fill(g, WorkedTree());
    WriteReport(g);
  }), -1);
  EXPECT_EQ(ip.Row(4), "       Refining the tree...");
  EXPECT_EQ(ip.Row(5), "       Writing GLIMMON.TXT");
  EXPECT_EQ(ip.Row(6), "");
  EXPECT_EQ(ip.Row(7), "Finished!");
  // "Finished!" fills columns 1 to 9 in bright white, 15; the foreground must be back at 7
  // afterwards, or later text would be bright too.
  for (int col = 1; col <= 9; ++col) EXPECT_EQ(ip.At(7, col).fg, 15) << "column " << col;
  EXPECT_EQ(ip.console.Row(), 8);
  EXPECT_EQ(ip.console.Col(), 1);
  EXPECT_EQ(ip.console.screen().Foreground(), 7);
  // ASSERT rather than EXPECT, because the lines below index into the tune and its four notes.
  ASSERT_EQ(ip.speaker.played.size(), 1u);
  ASSERT_EQ(ip.speaker.played[0].size(), 4u);
  EXPECT_EQ(ip.speaker.played[0][0].hz, 440);
  EXPECT_EQ(ip.speaker.played[0][2].hz, 349);
  EXPECT_EQ(ip.speaker.waits, 1);
}

}  // namespace
}  // namespace glimmon::testing
