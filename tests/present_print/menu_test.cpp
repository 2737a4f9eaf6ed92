// The print menu's screens, its answers, and stopping the printing.
#include <string>
#include <vector>

#include "tests/present_print/print_fixture.h"

namespace glimmon::testing {
namespace {

// Scripts keystrokes into an in-process run of the print menu, then compares what the window, the
// speaker and the printer hold. RunPrintMenu's result tells how a run stopped: -2 while the menu
// still waits for a key, -1 once it has returned. The screen tests leave the script short so that
// the menu stays up to be inspected; the answer test lets it finish, and so looks at the screen
// through a callback queued before the last Enter.
constexpr const char* kPrompt = "Enter one of the above commands...";

// The menu as it stands when the user is to answer (the script runs out).
class MenuScreen : public ::testing::Test {
 protected:
  // The report's text is a stub, since the width is handed over separately and decides on the
  // warning. The ASSERT ends only this helper, so a caller goes on to its own checks after a
  // failure.
  void ShowWithWidth(int width, const std::string& keys = "") {
    PlaceReport(p, "x\r\n", width);
    p.keys.Type(keys);
    ASSERT_EQ(RunPrintMenu(p), -2) << WindowText(p);
  }
  InProcess p;
};

TEST_F(MenuScreen, ExplainsAndListsTheCommandsInTheirColours) {
  ShowWithWidth(58);
  const std::vector<std::string> rows = {
      "",
      "GLIMMON uses graphic characters such as \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD and "
      "\xC0\xC4\xC4\xC4. If your printer",
      "does not reproduce them, GLIMMON can use alternates like ========= and +---.",
      "",
      "Prepare the printer for printing, then enter:",
      "",
      "      G  to print the report with graphic characters.",
      "      A  to print it with the alternate characters.",
      "   TEST  to test your printer with graphic characters.",
      "  EPSON  to set up an Epson LQ-2500 compatible printer for graphic characters.",
      "     HP  to set up an HP-compatible laser printer for graphic characters.",
      "      Q  to Quit without printing.",
      "",
      kPrompt,
  };
  // The window starts at row 4, so the 14 entries cover rows 4 to 17, with the prompt on row 17.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(p.Row(4 + static_cast<int>(i)), rows[i]);
  // Command names bright white, descriptions white.
  for (int r = 10; r <= 15; ++r) {
    // Names are right-aligned to end in column 7: G stands alone there, while TEST starts in
    // column 4.
    EXPECT_EQ(p.At(r, 7).fg, 15) << r;
    EXPECT_EQ(p.At(r, 8).fg, 7) << r;
    EXPECT_EQ(p.At(r, 10).fg, 7) << r;
  }
  EXPECT_EQ(p.At(12, 4).fg, 15);  // the T of TEST
  EXPECT_EQ(p.At(5, 1).fg, 7);
  EXPECT_TRUE(p.speaker.played.empty()) << "no warning, no cue";
  // The frame stays above the window.
  EXPECT_EQ(p.At(1, 1).ch, 0xCD);
}

TEST_F(MenuScreen, AWideReportIsWarnedAboutAndTheProceedPromptIsOverwritten) {
  ShowWithWidth(80);
  EXPECT_EQ(p.Row(4), "");
  EXPECT_EQ(p.Row(5), "WARNING!  This tree is 80 columns wide - be sure your printer can handle it.");
  EXPECT_EQ(p.At(5, 1).fg, 15);
  EXPECT_EQ(p.At(5, 70).fg, 15);
  EXPECT_EQ(p.Row(6), "");
  ASSERT_EQ(p.speaker.played.size(), 1u) << "cue 1";
  EXPECT_EQ(p.speaker.played[0].size(), 4u);
}

TEST_F(MenuScreen, TheWarningWaitsForEnterThenTheExplanationTakesItsRow) {
  ShowWithWidth(132, "\r");
  EXPECT_EQ(p.Row(5), "WARNING!  This tree is 132 columns wide - be sure your printer can handle it.");
  EXPECT_EQ(p.Row(6), "");
  // The warning and an empty row push the text down by two: it starts on row 7 instead of 5, and
  // the prompt stands on 19 instead of 17.
  EXPECT_EQ(p.Row(7).rfind("GLIMMON uses graphic characters", 0), 0u) << WindowText(p);
  EXPECT_EQ(p.At(7, 1).fg, 7);
  EXPECT_EQ(FindRow(p, "Press Enter"), 0);
  EXPECT_EQ(p.Row(19), kPrompt);
}

TEST_F(MenuScreen, WidthsUpTo79AreNotWarnedAbout) {
  ShowWithWidth(79);
  EXPECT_EQ(p.Row(5).rfind("GLIMMON uses", 0), 0u);
  EXPECT_TRUE(p.speaker.played.empty());
}

// Whole answers, any case; anything else brings the prompt back on the
// next line, silently.
TEST(PrintMenuAnswers, OnlyWholeCommandsAreTaken) {
  struct Case {
    const char* answer;
    const char* then;     // keys that finish what the answer started
    const char* printed;  // expected file, or "" for nothing
    std::vector<int> prompt_rows;  // on the menu screen that takes the last Enter
  };
  const Case cases[] = {
      {"g", "", "small_g.prn", {17}},
      {"a", "", "small_a.prn", {17}},
      {"q", "", "", {17}},
      {"Q", "", "", {17}},
      {"test", "\rq\r", "test_page.prn", {17}},
      {"tEsT", "\rq\r", "test_page.prn", {17}},
      {"Epson", "\rq\r", "epson.prn", {17}},
      {"hp", "\rq\r", "hp.prn", {17}},
      {" G", "q\r", "", {17, 18}},
      {"G ", "q\r", "", {17, 18}},
      {"GO", "q\r", "", {17, 18}},
      {"", "q\r", "", {17, 18}},
      {"EPSON LQ", "q\r", "", {17, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
    InProcess p;
    PlaceReport(p, ReportFixture("small.txt"), 58);
    std::string keys = std::string(c.answer) + "\r" + c.then;
    // The last Enter is held back so that the callback runs while the final menu is still up. For
    // " G" the script types that, Enter and "q", and the callback then finds prompts on rows 17
    // and 18.
    p.keys.Type(keys.substr(0, keys.size() - 1));
    std::vector<int> prompt_rows;
    p.keys.Do([&] {
      for (int r = 4; r <= 25; ++r)
        if (p.Row(r).rfind(kPrompt, 0) == 0) prompt_rows.push_back(r);
    });
    p.keys.Enter();
    EXPECT_EQ(RunPrintMenu(p), -1);
    EXPECT_EQ(prompt_rows, c.prompt_rows);
    // The empty name is tested first, so that no expected file is looked up for answers that print
    // nothing.
    EXPECT_EQ(p.PrinterOutput(), *c.printed ? ExpectedPrintout(c.printed) : "");
    EXPECT_TRUE(p.speaker.played.empty()) << "asked again without a sound";
    EXPECT_TRUE(WindowEmpty(p)) << "left through the frame";
  }
}

}  // namespace
}  // namespace glimmon::testing
