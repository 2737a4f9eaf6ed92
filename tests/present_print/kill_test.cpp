// ESC while the report prints: the current line is finished, the kill line
// follows, then the form feed and the yellow notice.
#include <string>

#include "tests/present_print/print_fixture.h"

namespace glimmon::testing {
namespace {

TEST(KillPrinting, KeysTypedAheadAreTakenOnePerLineBeforeTheEsc) {
  InProcess p;
  PlaceReport(p, ReportFixture("small.txt"), 58);
  // Two ordinary keys, then ESC: the stop comes after the third line.
  p.keys.Type("g\rxy\x1b");
  std::string notice;
  int notice_row = 0;
  p.keys.Do([&] {
    notice_row = FindRow(p, "Printing has been killed!");
    notice = WindowText(p);
  });
  p.keys.Enter();
  ASSERT_EQ(RunPrintMenu(p), -1);
  EXPECT_EQ(p.PrinterOutput(), ExpectedPrintout("small_killed_after_3.prn"));

  // The notice as it stood at its prompt.
  ASSERT_GT(notice_row, 0) << notice;
  std::string expected = "Printing (Press ESC to kill the printing)...\n\n"
                         "Printing has been killed!  The printer will stop when its buffer has "
                         "emptied.\n\nPress Enter to continue...";
  EXPECT_NE(notice.find(expected), std::string::npos) << notice;
  EXPECT_TRUE(WindowEmpty(p)) << "the frame is drawn after Enter";
}

TEST(KillPrinting, TheNoticeIsYellowThenWhite) {
  InProcess p;
  PlaceReport(p, ReportFixture("small.txt"), 58);
  p.keys.Type("g\r\x1b");
  ASSERT_EQ(RunPrintMenu(p), -2) << "waits at the notice's prompt";
  int row = FindRow(p, "Printing has been killed!");
  ASSERT_GT(row, 0) << WindowText(p);
  EXPECT_EQ(p.At(row, 1).fg, 14);
  EXPECT_EQ(p.At(row, 26).fg, 14);
  EXPECT_EQ(p.At(row, 28).fg, 7);  // "The printer will stop..."
  EXPECT_EQ(p.Row(row + 2), "Press Enter to continue...");
  EXPECT_EQ(p.Row(row - 1), "");
}

TEST(KillPrinting, AtTheEndOfASheetTheHeadingIsSentBeforeTheKillLine) {
  InProcess p;
  PlaceReport(p, NumberedReport(130), 76);
  p.keys.Type("g\r" + std::string(58, ' ') + "\x1b\r");
  ASSERT_EQ(RunPrintMenu(p), -1);
  EXPECT_EQ(p.PrinterOutput(), ExpectedPrintout("lines_130_killed_after_59.prn"));
}

TEST(KillPrinting, ARunToTheEndShowsNoNoticeAndWaitsForNothing) {
  InProcess p;
  PlaceReport(p, ReportFixture("small.txt"), 58);
  p.keys.Type("g\r");
  ASSERT_EQ(RunPrintMenu(p), -1);
  EXPECT_TRUE(WindowEmpty(p));
  EXPECT_TRUE(p.keys.Empty());
}

}  // namespace
}  // namespace glimmon::testing
