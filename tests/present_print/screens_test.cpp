// The screens of the set-up notice and the printer test page, and the menu
// that comes back after them.
#include <algorithm>
#include <string>

#include "present/test_page.h"
#include "tests/present_print/print_fixture.h"

namespace glimmon::testing {
namespace {

TEST(SetUpNotice, ExplainsTheSignalThenTheMenuComesBackWithItsWarning) {
  InProcess p;
  PlaceReport(p, "x\r\n", 90);
  // Enter for the warning, the command, Enter for the notice; then the
  // menu again, whose warning waits once more.
  p.keys.Type("\rEPSON");
  std::string notice;
  p.keys.Type("\r");
  p.keys.Do([&] { notice = WindowText(p); });
  p.keys.Type("\r");
  ASSERT_EQ(RunPrintMenu(p), -2);
  EXPECT_EQ(notice,
            "\n"
            "GLIMMON has sent a special control signal that SHOULD allow your printer\n"
            "to reproduce graphic characters.\n"
            "\n"
            "You can find out by printing the report, or by doing the printer test\n"
            "on the next screen.\n"
            "\n"
            "If the control signal has had an unwanted effect, you can reverse it by\n"
            "turning the printer OFF, then back ON.\n"
            "\n"
            "Press Enter to continue...\n" +
                std::string(11, '\n'));
  EXPECT_EQ(p.speaker.played.size(), 2u) << "the warning's cue again";
  EXPECT_EQ(p.Row(5).rfind("WARNING!", 0), 0u);
  EXPECT_EQ(p.Row(7), "Press Enter to continue...");
  EXPECT_EQ(p.PrinterOutput(), ExpectedPrintout("epson.prn"));
}

TEST(TestPage, ScreenTextsThenTheWindowIsLeftCleared) {
  InProcess p;
  p.keys.Type("xyz");  // typed at the closing prompt, not used
  std::string during;
  p.keys.Do([&] { during = WindowText(p); });
  p.keys.Enter();
  ASSERT_EQ(p.Run([](Glimmon& g) {
              DrawScreenFrame(g);
              PrintTestPage(g);
            }), -1);
  EXPECT_EQ(during,
            "\n"
            "Testing the printer with graphic characters...\n"
            "\n"
            "I am printing a sample page.\n"
            "\n"
            "When the printer stops, please read the sample page, then press Enter...xyz\n" +
                std::string(16, '\n'));
  EXPECT_TRUE(WindowEmpty(p));
  EXPECT_EQ(p.console.Row(), 4);
  EXPECT_EQ(p.PrinterOutput(), ExpectedPrintout("test_page.prn"));
}

TEST(TestPage, TheHeadingCarriesTheClockToTheMinuteAndNoMargin) {
  InProcess p;
  p.clock = FixedClock("12-31-1999", "23:59:58");
  PlaceReport(p, "x\r\n", 40);
  p.keys.Type("test\r\rq\r");
  ASSERT_EQ(RunPrintMenu(p), -1);
  std::string out = p.PrinterOutput();
  const std::string heading = "\r\n     GLIMMON PRINTER TEST, 12-31-1999 23:59\r\n";
  EXPECT_EQ(out.substr(0, heading.size()), heading);
  // 41 lines, every one shorter than 80, then the form feed.
  size_t lines = 0, longest = 0, start = 0;
  for (size_t at; (at = out.find("\r\n", start)) != std::string::npos; start = at + 2) {
    ++lines;
    longest = std::max(longest, at - start);
  }
  EXPECT_EQ(lines, 41u);
  EXPECT_LT(longest, 80u);
  EXPECT_EQ(out.substr(start), "\f");
}

}  // namespace
}  // namespace glimmon::testing
