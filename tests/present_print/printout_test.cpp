// The exact bytes that reach a file printer for each kind of printout.
#include <string>

#include "tests/present_print/print_fixture.h"

namespace glimmon::testing {
namespace {

// Prints reports from scripted menu answers and compares the captured printer stream byte for
// byte, partly with stored files and partly with strings worked out in the tests. Each case gets a
// fresh InProcess: report and width are placed first, the keys are queued, and a result of -1
// shows that the menu has returned before the output is read. The width is given separately from
// the text, and the margin follows it, not the length of the lines.
struct PrintoutCase {
  const char* name;
  std::string report;
  int width;
  std::string keys;
  const char* expected;
};

TEST(Printout, ByteStreamsMatchTheExpectedFiles) {
  // The set-up and test-page commands come back to the menu after an Enter, so their keys go on
  // with "q"; "g" and "a" leave the menu by themselves.
  const PrintoutCase cases[] = {
      {"small report with graphic characters", ReportFixture("small.txt"), 58, "g\r", "small_g.prn"},
      {"small report with alternates", ReportFixture("small.txt"), 58, "a\r", "small_a.prn"},
      {"59 lines: the last sheet holds only the heading", NumberedReport(59), 76, "G\r",
       "lines_59.prn"},
      {"130 lines: headings of pages 2 and 3", NumberedReport(130), 76, "G\r", "lines_130.prn"},
      // Enter answers the width warning first.
      {"80 wide: margin 0, an empty printed line after each 80-character line",
       ReportFixture("wide.txt"), 80, "\rg\r", "wide_g.prn"},
      {"85 wide: the rest of a long line goes on the next printed line", ReportFixture("wider.txt"),
       85, "\rg\r", "wider_g.prn"},
      {"Epson set-up", NumberedReport(1), 58, "epson\r\rq\r", "epson.prn"},
      {"HP set-up", NumberedReport(1), 58, "hp\r\rq\r", "hp.prn"},
      {"test page, its heading timed to the minute", NumberedReport(1), 58, "test\r\rq\r",
       "test_page.prn"},
  };
  for (const PrintoutCase& c : cases) {
    InProcess p;
    PlaceReport(p, c.report, c.width);
    p.keys.Type(c.keys);
    EXPECT_EQ(RunPrintMenu(p), -1) << c.name << "\n" << WindowText(p);
    EXPECT_EQ(p.PrinterOutput(), ExpectedPrintout(c.expected)) << c.name;
  }
}

// Independent of the expected files: where the headings of later sheets
// end, and that only report lines are counted.
TEST(Printout, PageHeadingsEndAtTheRightEdgeOfTheRules) {
  InProcess p;
  PlaceReport(p, NumberedReport(130), 76);
  p.keys.Type("g\r");
  ASSERT_EQ(RunPrintMenu(p), -1);
  std::string out = p.PrinterOutput();
  const int margin = 3;
  int sheets = 0;
  for (size_t at = out.find('\f'); at != std::string::npos; at = out.find('\f', at + 1)) {
    ++sheets;
    // This form feed is already counted but has no heading after it, so 130 lines (59 + 57 + 14)
    // give three form feeds and two headings to check.
    if (at + 1 == out.size()) break;  // the closing form feed
    size_t end = out.find("\r\n", at);
    std::string heading = out.substr(at + 1, end - at - 1);
    EXPECT_EQ(heading.size(), static_cast<size_t>(margin + 76)) << heading;
    EXPECT_EQ(heading, std::string(margin + 70, ' ') + "Page " + std::to_string(sheets + 1));
    // 59 report lines on the first sheet, 57 below each heading.
    size_t lines_before = 0;
    for (size_t i = 0; i < at; ++i) lines_before += out[i] == '\n';
    // Before the second form feed stand 59 lines, one heading and 57 more lines: 117.
    EXPECT_EQ(lines_before, sheets == 1 ? 59u : 59u + 58u);
  }
  EXPECT_EQ(sheets, 3);
}

TEST(Printout, TwoDigitPageNumbersAlsoEndAtTheRightEdge) {
  InProcess p;
  // Sheet 10 begins after 59 + 8 * 57 report lines.
  PlaceReport(p, NumberedReport(59 + 8 * 57 + 1), 76);
  p.keys.Type("g\r");
  ASSERT_EQ(RunPrintMenu(p), -1);
  std::string out = p.PrinterOutput();
  size_t at = out.find("Page 10\r\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(out.substr(out.rfind('\f', at)), "\f" + std::string(3 + 69, ' ') +
                                                 "Page 10\r\n   Report line 516\r\n\f");
}

// "A" changes the box characters only in tree lines, whose first "─"
// follows at least one character, and only rules of exactly 76 "═".
TEST(Printout, AlternatesOnlyWhereTheyBelong) {
  struct Case {
    const char* name;
    std::string line, printed;
  };
  // In the first case B3 and C3 become bars, C4 a dash and C0 a plus. Its literal is split before
  // "DOS" because D is a hex digit and would be read as part of the escape.
  const Case cases[] = {
      {"tree line", "\xB3   \xC3\xC4\xC4\xC4" "DOS \xC0\xB3", "|   |---DOS +|"},
      {"first \xC4 in the second character", "x\xC4\xB3", "x-|"},
      {"a line beginning with \xC4 is kept", "\xC4\xC4\xC3\xB3\xC0", "\xC4\xC4\xC3\xB3\xC0"},
      {"no \xC4 at all: bars and corners kept", "\xB3  \xC0  \xC3", "\xB3  \xC0  \xC3"},
      {"the 76-character rule", std::string(76, '\xCD'), std::string(76, '=')},
      {"a rule of 75 is kept", std::string(75, '\xCD'), std::string(75, '\xCD')},
      {"a rule of 77 is kept", std::string(77, '\xCD'), std::string(77, '\xCD')},
      {"\xCD inside a tree line is kept", "a\xC4\xCD", "a-\xCD"},
  };
  for (const Case& c : cases) {
    InProcess p;
    PlaceReport(p, c.line + "\r\n", 79);  // margin 0
    p.keys.Type("a\r");
    ASSERT_EQ(RunPrintMenu(p), -1) << c.name;
    EXPECT_EQ(p.PrinterOutput(), c.printed + "\r\n\f") << c.name;
  }
}

TEST(Printout, GraphicCharactersGoOutAsRead) {
  InProcess p;
  std::string tree = "\xB3   \xC3\xC4\xC4\xC4" "DOS";
  // Width 10 gives margin 3 although the rule is 76 characters long. With "g" the rule stays as it
  // is, where "a" would turn it into equals signs.
  PlaceReport(p, std::string(76, '\xCD') + "\r\n" + tree + "\r\n", 10);
  p.keys.Type("g\r");
  ASSERT_EQ(RunPrintMenu(p), -1);
  EXPECT_EQ(p.PrinterOutput(), "   " + std::string(76, '\xCD') + "\r\n   " + tree + "\r\n\f");
}

// The margin is the largest of 3..0 that keeps the line within 79 columns.
TEST(Printout, MarginFollowsTheReportWidth) {
  struct Case {
    int width, margin;
  };
  // The margin is 79 - width, held between 0 and 3: 77 gives 2, 120 gives 0.
  for (Case c : {Case{10, 3}, Case{76, 3}, Case{77, 2}, Case{78, 1}, Case{79, 0}, Case{80, 0},
                 Case{120, 0}}) {
    InProcess p;
    PlaceReport(p, "x\r\n", c.width);
    p.keys.Type(c.width > 79 ? "\rg\r" : "g\r");
    ASSERT_EQ(RunPrintMenu(p), -1) << c.width;
    EXPECT_EQ(p.PrinterOutput(), std::string(c.margin, ' ') + "x\r\n\f") << c.width;
  }
}

TEST(Printout, QuitPrintsNothing) {
  InProcess p;
  PlaceReport(p, ReportFixture("small.txt"), 58);
  p.keys.Type("q\r");
  ASSERT_EQ(RunPrintMenu(p), -1);
  EXPECT_EQ(p.PrinterOutput(), "");
}

TEST(Printout, AReportThatCannotBeReadIsReportedAndNothingIsPrinted) {
  for (bool as_directory : {false, true}) {
    InProcess p;
    // PlaceReport would write the file, so the table and width are set by hand here: GLIMMON.TXT
    // is missing in the first round and a directory in the second.
    if (as_directory) std::filesystem::create_directory(p.dir.path() / "GLIMMON.TXT");
    p.g.BranchTable.Create(1, branch::kLastColumn);
    SetReportWidth(p.g, 58);
    p.keys.Type("g\r");
    ASSERT_EQ(RunPrintMenu(p), -1);
    EXPECT_EQ(p.PrinterOutput(), "") << "no empty sheet either";
  }
}

// Each printout is one job for a spooler command, in the same bytes.
TEST(Printout, ASpoolerCommandGetsEachPrintoutAsOneJob) {
  // The command runs once per job: cat copies until its input ends, then the mark is added, and >>
  // keeps the earlier jobs. Two printouts sent as one job would lack the mark between them.
  InProcess p("|cat >> jobs.out; printf '<end of job>' >> jobs.out");
  PlaceReport(p, ReportFixture("small.txt"), 58);
  p.keys.Type("epson\r\rtest\r\rg\r");
  ASSERT_EQ(RunPrintMenu(p), -1) << WindowText(p);
  const std::string end = "<end of job>";
  EXPECT_EQ(p.dir.Read("jobs.out"), ExpectedPrintout("epson.prn") + end +
                                        ExpectedPrintout("test_page.prn") + end +
                                        ExpectedPrintout("small_g.prn") + end);
}

}  // namespace
}  // namespace glimmon::testing
