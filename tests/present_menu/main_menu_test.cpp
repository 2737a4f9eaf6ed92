// The main menu on scripted answers: which answer leads where, the width
// test, and the credits screen it leaves behind.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "flow/contact.h"
#include "present/main_menu.h"
#include "tests/support/menu_answers.h"
#include "tests/present_menu/report_fixture.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

// The two texts of the menu, with a blank row before each. The blank at the end of the prompt
// counts: the answer is typed after it.
const std::string kSentence = "The directory tree is on your disk in a file called GLIMMON.TXT";
const std::string kPrompt = "Print it to Screen or Printer, or Quit (S,P, or Q)? ";
const std::string kRule(79, '\xCD');

// The state the report writer leaves: table, count, width and file.
void ReportWritten(InProcess& p, const std::string& width = " 79") {
  // Fourteen directories give a report of 26 lines, the smallest that scrolls, so the viewer shows
  // its long bar with the arrow keys.
  p.g.BranchTable.Create(14, 5);
  // The width is passed as text with its leading blank because the warning prints it that way;
  // stoll skips the blank.
  SetReportWidth(p.g, std::stoll(width));
  p.g.DirectoryCount = 14;
  p.g.ReportLines = ReportLineCount(14);
  p.dir.Write("GLIMMON.TXT", ReportText(ReportLineCount(14)));
}

// Frame, then the menu until the keys run out (-2) or the program ends.
int Menu(InProcess& p) {
  // EndProgram is reached when MainMenu returns, which happens after Quit; other answers keep the
  // menu, viewer or printer questions waiting for keys.
  return p.Run([](Glimmon& g) {
    DrawScreenFrame(g);
    MainMenu(g);
    EndProgram(g);
  });
}

// Rows read without their trailing blanks.
std::string Trimmed(std::string text) {
  // A row of blanks alone gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int RowsStartingWith(const InProcess& p, const std::string& text) {
  int n = 0;
  // rfind with position 0 looks at the start of the row alone, and the comparison adds 1 or 0.
  for (int r = 1; r <= 25; ++r) n += p.Row(r).rfind(text, 0) == 0;
  return n;
}



class MenuAnswers : public ::testing::TestWithParam<Answer> {};

TEST_P(MenuAnswers, LeadWhereTheFirstCharacterSays) {
  const Answer& a = GetParam();
  InProcess p;
  ReportWritten(p);
  p.keys.Type(a.typed + "\r");
  int status = Menu(p);
  // Quit is the one answer that ends the program; after the others the scripted keys run out while
  // something still waits for input.
  EXPECT_EQ(status, a.then == Then::Credits ? 0 : -2);
  switch (a.then) {
    case Then::Viewer:
      EXPECT_EQ(p.Row(1).rfind(" Arrow Keys, PageUp/Down", 0), 0u) << p.Row(1);
      EXPECT_EQ(p.Row(2), "line 1");
      break;
    case Then::PrintMenu:
      EXPECT_GE(RowsStartingWith(p, "Prepare the printer for printing, then enter:"), 1);
      break;
    case Then::Credits:
      EXPECT_EQ(p.Row(5), "GLIMMON was conceived, designed and programmed by:");
      break;
    case Then::MenuAgain:
      // Frame untouched, the menu written again below the first, no sound.
      EXPECT_EQ(p.Row(1), kRule);
      // The typed answer is echoed behind the prompt on row 7. Enter moves to row 8, and the
      // second menu stands four rows below the first: the sentence on 9 instead of 5, the prompt
      // on 11 instead of 7.
      EXPECT_EQ(p.Row(7), Trimmed(kPrompt + a.typed));
      EXPECT_EQ(p.Row(8), "");
      EXPECT_EQ(p.Row(9), kSentence);
      EXPECT_EQ(p.Row(10), "");
      EXPECT_EQ(p.Row(11), Trimmed(kPrompt));
      EXPECT_TRUE(p.speaker.played.empty());
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuAnswers,
    ::testing::ValuesIn([] {
      // The shared answers are copied and two are added. A leading blank is not skipped, so " s"
      // does not count as S, and a letter beyond ASCII is no choice either.
      std::vector<Answer> answers = kMenuAnswers;
      answers.push_back({"BlankThenS", " s", Then::MenuAgain});
      answers.push_back({"Cp437Letter", "\x87", Then::MenuAgain});
      return answers;
    }()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenu, FirstMenuStandsBelowTheFrame) {
  InProcess p;
  ReportWritten(p);
  EXPECT_EQ(Menu(p), -2);
  EXPECT_EQ(p.Row(4), "");
  EXPECT_EQ(p.Row(5), kSentence);
  EXPECT_EQ(p.Row(6), "");
  EXPECT_EQ(p.Row(7), Trimmed(kPrompt));
  EXPECT_EQ(p.console.Row(), 7);
  // The prompt has 52 characters with its last blank, so the cursor waits in column 53.
  EXPECT_EQ(p.console.Col(), static_cast<int>(kPrompt.size()) + 1);
  EXPECT_EQ(p.At(5, 1).fg, 7);
}

// The screen has 80 columns, so 80 is the last width that fits: it opens the viewer without a
// sound, while 81 gives the warning.
TEST(MainMenu, WidthEightyEntersTheViewerAndEightyOneWarns) {
  for (const std::string width : {" 80", " 81", " 85"}) {
    InProcess p;
    ReportWritten(p, width);
    p.keys.Type("s\r");
    ASSERT_EQ(Menu(p), -2);
    if (width == " 80") {
      EXPECT_EQ(p.Row(2), "line 1");
      EXPECT_TRUE(p.speaker.played.empty());
      continue;
    }
    // The warning replaces the window's contents; the frame stays.
    EXPECT_EQ(p.Row(1), kRule) << width;
    EXPECT_EQ(p.Row(4), "");
    EXPECT_EQ(p.Row(5), "WARNING!  This tree is" + width +
                            " columns wide - too wide for the screen. Sorry.");
    EXPECT_EQ(p.At(5, 1).fg, 15);
    EXPECT_EQ(p.Row(6), "");
    EXPECT_EQ(p.Row(7), "Press Enter to continue...");
    EXPECT_EQ(p.At(7, 1).fg, 7);
    ASSERT_EQ(p.speaker.played.size(), 1u);
    EXPECT_EQ(p.speaker.played[0].front().hz, 440);  // cue 1
  }
}

TEST(MainMenu, AfterViewerAndAfterWarningTheFrameAndAnEmptyWindowComeBack) {
  struct Path { std::string width; Key leave; };
  // The two ways leave differently: the viewer on ESC, the warning on a whole line ended by Enter,
  // whatever was typed before it.
  for (const Path& path : {Path{" 79", "\x1b"}, Path{" 81", "whatever\r"}}) {
    InProcess p;
    ReportWritten(p, path.width);
    p.keys.Type("s\r");
    p.keys.Type(path.leave);
    ASSERT_EQ(Menu(p), -2);
    EXPECT_EQ(p.Row(1), kRule) << path.width;
    EXPECT_EQ(p.Row(2).substr(0, 10), "GLIMMON   ");
    EXPECT_EQ(p.Row(3), kRule);
    EXPECT_EQ(p.At(1, 1).fg, 2);
    EXPECT_EQ(p.Row(4), "");
    EXPECT_EQ(p.Row(5), kSentence);
    EXPECT_EQ(p.Row(7), Trimmed(kPrompt));
    // Nothing of the report or the warning may remain below the new menu, which ends on row 7.
    for (int r = 8; r <= 25; ++r) EXPECT_EQ(p.Row(r), "") << path.width << " row " << r;
    // The window starts under the three rows of the frame, so what scrolls in it leaves the frame
    // alone.
    EXPECT_EQ(p.console.screen().WindowTop(), 4);
  }
}

TEST(MainMenu, QuitLeavesTheCreditsScreenWithoutFrame) {
  InProcess p;
  ReportWritten(p);
  // The wrong answer first puts a second menu on the screen, so the credits have more to clear
  // than the frame and one menu.
  p.keys.Type("x\rQ\r");
  ASSERT_EQ(Menu(p), 0);
  std::vector<std::string> expected = CreditsRows();
  // Pads with empty strings up to 25, so the rows below the credits are checked to be empty too.
  expected.resize(25);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(p.Row(r), expected[r - 1]) << "row " << r;
  EXPECT_EQ(p.console.Row(), 17);
  EXPECT_EQ(p.console.Col(), 1);
  // Blank cells are checked as well, since a colour left over from the frame would not show in the
  // row texts.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(p.At(r, c).fg, 7) << r << "," << c;
      ASSERT_EQ(p.At(r, c).bg, 0) << r << "," << c;
    }
  EXPECT_EQ(p.console.screen().WindowTop(), 1);
}

}  // namespace
}  // namespace glimmon::testing
