// The viewer and the main menu in the real terminal, keys as the terminal
// sends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_viewer/session.h"

namespace glimmon::testing {
namespace {

using K = NamedKey;

// The report's closing double rule as the terminal shows it.
std::string ClosingRule() {
  std::string rule;
  for (int i = 0; i < 76; ++i) rule += "\xE2\x95\x90";  // ═ in UTF-8
  return rule;
}

// Brings a session into the viewer.
void EnterViewer(Session& s) {
  ASSERT_TRUE(s.Ready()) << s.p().Dump();
  s.p().Type("s\r");
  ASSERT_TRUE(s.WaitForTop(1)) << s.p().Dump();
}

// Leaves the viewer and waits for the menu under a fresh frame, so that
// every key before ESC has been dealt with.
void LeaveViewer(Session& s) {
  s.p().Press(K::kEsc);
  ASSERT_TRUE(s.WaitUntil([&] { return s.p().RowText(7) == kMenuPrompt; })) << s.p().Dump();
}

TEST(ViewerInTerminal, ThirteenDirectoriesShortBarNothingScrollsEveryKeySounds) {
  Session s(FlatDrive(13));
  EnterViewer(s);
  ASSERT_EQ(s.ReportLines(), 25);
  EXPECT_EQ(s.p().RowText(1), kShortBar);
  for (int col : {1, 40, 76}) {
    EXPECT_EQ(s.p().Background(1, col), 3) << col;
    EXPECT_EQ(s.p().Foreground(1, col), 0) << col;
  }
  EXPECT_EQ(s.p().Background(1, 77), 0);
  EXPECT_EQ(s.p().Foreground(2, 1), 7);
  const std::vector<K> scrolling = {K::kUp, K::kDown, K::kLeft, K::kRight,
                                    K::kPgUp, K::kPgDn, K::kHome, K::kEnd};
  for (K key : scrolling) s.p().Press(key);
  // One more key as a marker: its tone comes only after the program has
  // done all the eighth key made it do, and everything drawn until then
  // is in the terminal.
  s.p().Press(K::kHome);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cue3Tones() == 9; })) << s.Cue3Tones();
  s.p().Drain();
  EXPECT_TRUE(s.ShowsFrom(1)) << s.p().Dump();
  LeaveViewer(s);
  EXPECT_EQ(s.Cue3Tones(), 9);
}

TEST(ViewerInTerminal, FourteenDirectoriesLongBarExactlyOneStepDown) {
  Session s(FlatDrive(14));
  EnterViewer(s);
  ASSERT_EQ(s.ReportLines(), 26);
  EXPECT_EQ(s.p().RowText(1), kLongBar);
  s.p().Press(K::kDown);
  ASSERT_TRUE(s.WaitForTop(2)) << s.p().Dump();
  EXPECT_EQ(s.Cue3Tones(), 0);
  s.p().Press(K::kDown);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cue3Tones() == 1; }));
  // Right and Left are Down and Up.
  s.p().Press(K::kLeft);
  ASSERT_TRUE(s.WaitForTop(1)) << s.p().Dump();
  s.p().Press(K::kRight);
  ASSERT_TRUE(s.WaitForTop(2)) << s.p().Dump();
  s.p().Press(K::kRight);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cue3Tones() == 2; }));
  s.p().Press(K::kLeft);
  ASSERT_TRUE(s.WaitForTop(1)) << s.p().Dump();
  s.p().Press(K::kLeft);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cue3Tones() == 3; }));
  LeaveViewer(s);
  EXPECT_EQ(s.Cue3Tones(), 3);
}

// 60 directories: 72 lines, the last top line 48.
TEST(ViewerInTerminal, PagesLandOnTheEndsAndEndShowsTheClosingRule) {
  Session s(FlatDrive(60));
  EnterViewer(s);
  ASSERT_EQ(s.ReportLines(), 72);
  s.p().Press(K::kPgDn);
  ASSERT_TRUE(s.WaitForTop(24)) << s.p().Dump();
  s.p().Press(K::kPgDn);
  ASSERT_TRUE(s.WaitForTop(47)) << s.p().Dump();
  s.p().Press(K::kPgDn);  // one short of a page from the end
  ASSERT_TRUE(s.WaitForTop(48)) << s.p().Dump();
  s.p().Press(K::kPgUp);
  ASSERT_TRUE(s.WaitForTop(25)) << s.p().Dump();
  s.p().Press(K::kUp);
  ASSERT_TRUE(s.WaitForTop(24)) << s.p().Dump();
  s.p().Press(K::kPgUp);  // from line 24 to line 1
  ASSERT_TRUE(s.WaitForTop(1)) << s.p().Dump();
  s.p().Press(K::kEnd);
  ASSERT_TRUE(s.WaitForTop(48)) << s.p().Dump();
  // The closing double rule on the bottom row; the empty last line unseen.
  EXPECT_EQ(s.ReportLine(71), ClosingRule());
  EXPECT_EQ(s.p().RowText(25), s.ReportLine(71));
  EXPECT_EQ(s.ReportLine(72), "");
  s.p().Press(K::kHome);
  ASSERT_TRUE(s.WaitForTop(1)) << s.p().Dump();
  LeaveViewer(s);
  EXPECT_EQ(s.Cue3Tones(), 0);
}

TEST(ViewerInTerminal, LettersAndEnterDoNothingAndMakeNoSound) {
  Session s(FlatDrive(60));
  EnterViewer(s);
  s.p().Type("aQx \r");
  s.p().Press(K::kDown);
  ASSERT_TRUE(s.WaitForTop(2)) << s.p().Dump();
  s.p().Type("s\rq\r");
  // Down as a marker: it lands on line 3 only if none of those keys moved
  // the view, and any tone of theirs was made before it.
  s.p().Press(K::kDown);
  ASSERT_TRUE(s.WaitForTop(3)) << s.p().Dump();
  EXPECT_EQ(s.Cue3Tones(), 0);
  LeaveViewer(s);
  EXPECT_EQ(s.Cue3Tones(), 0);
}

}  // namespace
}  // namespace glimmon::testing
