// The main menu's answers, its width test and the credits screen, in the
// real terminal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "flow/contact.h"
#include "tests/support/menu_answers.h"
#include "tests/e2e_viewer/session.h"

namespace glimmon::testing {
namespace {

// Matched in two ways: as the start of a row when menus are counted, and as the whole of row 5
// after a return to the menu.
const std::string kSentence = "The directory tree is on your disk in a file called GLIMMON.TXT";



class MenuAnswersInTerminal : public ::testing::TestWithParam<Answer> {};

TEST_P(MenuAnswersInTerminal, LeadWhereTheFirstCharacterSays) {
  const Answer& a = GetParam();
  Session s(FlatDrive(3));
  ASSERT_TRUE(s.Ready()) << s.p().Dump();
  s.p().Type(a.typed + "\r");
  switch (a.then) {
    case Then::Viewer:
      EXPECT_TRUE(s.p().WaitForText(kShortBar, 1)) << s.p().Dump();
      EXPECT_TRUE(s.WaitForTop(1)) << s.p().Dump();
      break;
    case Then::PrintMenu:
      EXPECT_TRUE(s.p().WaitForText("Prepare the printer for printing, then enter:")) << s.p().Dump();
      break;
    case Then::Credits:
      EXPECT_EQ(s.p().WaitForExit(), 0) << s.p().Dump();
      EXPECT_EQ(s.p().RowText(5), "GLIMMON was conceived, designed and programmed by:") << s.p().Dump();
      break;
    case Then::MenuAgain:
      // The menu comes again below the first one, nothing else.
      EXPECT_TRUE(s.WaitUntil([&] { return s.RowsStartingWith(kMenuPrompt) == 2; })) << s.p().Dump();
      // A letter as a marker: echoed behind a prompt, it shows the program
      // is done with the answer and reads the next one there.
      s.p().Type("z");
      ASSERT_TRUE(s.WaitUntil([&] { return s.RowsStartingWith(kMenuPrompt + " z") == 1; })) << s.p().Dump();
      EXPECT_EQ(s.RowsStartingWith(kMenuPrompt), 2) << s.p().Dump();
      EXPECT_EQ(s.RowsStartingWith(kSentence), 2) << s.p().Dump();
      EXPECT_FALSE(s.p().Exited());
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuAnswersInTerminal,
    ::testing::ValuesIn(kMenuAnswers),
    [](const auto& info) { return std::string(info.param.name); });

// A chain of 14 nested directories whose deepest name is `name`: its tree
// line is 56 + the name's length, the totals stay under 1,000 bytes, so the
// report is 70 + the name's length wide.
std::vector<DriveDir> DeepDrive(const std::string& name) {
  // The root goes in first, under an empty path, so the result holds 15 entries for 14 levels.
  std::vector<DriveDir> dirs{{"", 1}};
  std::string path;
  for (int depth = 1; depth <= 14; ++depth) {
    // The path grows by one level a turn: LEVEL1, then LEVEL1/LEVEL2, up to LEVEL13, and `name`
    // comes last at depth 14.
    path += (depth > 1 ? "/" : "") + (depth < 14 ? "LEVEL" + std::to_string(depth) : name);
    dirs.push_back({path, 1});
  }
  return dirs;
}

TEST(MenuInTerminal, WidthEightyEntersTheViewerAndAnEightyColumnLineTakesOneRow) {
  // The name has 10 characters, so the report is 70 + 10 = 80 columns wide.
  Session s(DeepDrive("ABCDEFGH.I"));
  ASSERT_TRUE(s.Ready()) << s.p().Dump();
  s.p().Type("s\r");
  ASSERT_TRUE(s.WaitForTop(1)) << s.p().Dump();
  EXPECT_EQ(s.p().RowText(1), kLongBar);
  // The deepest directory's line is the report's widest: 80 columns.
  int widest = 0;
  for (int k = 1; k <= s.ReportLines(); ++k)
    if (s.ReportLine(k).find("ABCDEFGH.I") != std::string::npos) widest = k;
  ASSERT_GT(widest, 0);
  int row = widest + 1;
  // With column 80 filled, a wrap would push the following lines down; the next two rows must
  // therefore hold the next two report lines.
  EXPECT_EQ(s.p().CellText(row, 80), "1") << s.p().Dump();
  EXPECT_EQ(s.p().RowText(row + 1), s.ReportLine(widest + 1));
  EXPECT_EQ(s.p().RowText(row + 2), s.ReportLine(widest + 2));
  // A blank line here would let the comparison above pass on an empty row.
  EXPECT_NE(s.ReportLine(widest + 2), "");
}

TEST(MenuInTerminal, WidthEightyOneWarnsAndComesBackToTheMenu) {
  // One character more than in the test above: 70 + 11 = 81.
  Session s(DeepDrive("ABCDEFGH.IJ"));
  ASSERT_TRUE(s.Ready()) << s.p().Dump();
  s.p().Type("s\r");
  ASSERT_TRUE(s.p().WaitForText("Press Enter to continue...", 7)) << s.p().Dump();
  EXPECT_EQ(s.p().RowText(5),
            "WARNING!  This tree is 81 columns wide - too wide for the screen. Sorry.");
  EXPECT_EQ(s.p().Foreground(5, 1), 15);
  // The three bytes are one UTF-8 character, so substr counts bytes here, not columns.
  EXPECT_EQ(s.p().RowText(1).substr(0, 3), "\xE2\x95\x90");  // the frame stays
  s.p().Type("\r");
  ASSERT_TRUE(s.WaitUntil([&] { return s.p().RowText(7) == kMenuPrompt; })) << s.p().Dump();
  EXPECT_EQ(s.p().RowText(5), kSentence);
  // Nothing of the warning may remain below the menu.
  for (int r = 8; r <= 25; ++r) EXPECT_EQ(s.p().RowText(r), "") << r;
}

TEST(MenuInTerminal, AfterQuitTheCreditsStayOnTheTerminalAndTheStatusIsZero) {
  Session s(FlatDrive(3));
  ASSERT_TRUE(s.Ready()) << s.p().Dump();
  s.p().Type("s\r");
  ASSERT_TRUE(s.WaitForTop(1)) << s.p().Dump();
  s.p().Press(NamedKey::kEsc);
  // Q is typed only once the menu is back, so that the menu gets it and not the viewer.
  ASSERT_TRUE(s.WaitUntil([&] { return s.p().RowText(7) == kMenuPrompt; })) << s.p().Dump();
  s.p().Type("Q\r");
  ASSERT_EQ(s.p().WaitForExit(), 0) << s.p().Dump();
  std::vector<std::string> expected = CreditsRows();
  // Brings the list to exactly 16 rows, padding with empty ones if it is shorter, so the loop's
  // index stays in range.
  expected.resize(16);
  for (int r = 1; r <= 16; ++r) EXPECT_EQ(s.p().RowText(r), expected[r - 1]) << "row " << r;
  EXPECT_EQ(s.p().Foreground(5, 1), 7);
  EXPECT_FALSE(s.p().AltScreen());
  // What follows the program starts where its cursor was left: row 17.
  EXPECT_EQ(s.p().Cursor(), std::make_pair(17, 1)) << s.p().Dump();
}

}  // namespace
}  // namespace glimmon::testing
