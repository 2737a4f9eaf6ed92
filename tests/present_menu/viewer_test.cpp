// The screen viewer on scripted keys: what it shows, where each key leaves
// the view, and when it sounds.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "present/viewer.h"
#include "tests/present_menu/report_fixture.h"
#include "tests/support/inprocess.h"
#include "tests/support/scripted_files.h"

namespace glimmon::testing {
namespace {

const Key kUp = ExtendedKey(scan::kUp), kDown = ExtendedKey(scan::kDown),
          kLeft = ExtendedKey(scan::kLeft), kRight = ExtendedKey(scan::kRight),
          kPgUp = ExtendedKey(scan::kPgUp), kPgDn = ExtendedKey(scan::kPgDn),
          kHome = ExtendedKey(scan::kHome), kEnd = ExtendedKey(scan::kEnd);
// These keys must be defined above this list: within a file, globals are initialised in the order
// in which they stand.
const std::vector<Key> kScrollingKeys = {kUp, kDown, kLeft, kRight, kPgUp, kPgDn, kHome, kEnd};

const std::string kLongBar =
    " Arrow Keys, PageUp/Down, Home & End scroll the display. ESC gets the menu.";
const std::string kShortBar = " To return to the Menu, press ESC";

std::vector<Key> Repeat(const Key& key, int times) { return std::vector<Key>(times, key); }
// Joins two runs of keys, which std::vector cannot do by itself; the case table uses it for
// entries such as 23 times Down and then PgUp.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Holds a fresh program for each test. A test writes its report first, then calls View, which runs
// the viewer to its end; the screen and the sounds played are read from p afterwards. Tests that
// need a second run make an InProcess of their own, so that no keys, screen or sounds carry over.
class Viewer : public ::testing::Test {
 protected:
  // A report of the writer's length for `directories`.
  void Report(int directories) {
    p.g.DirectoryCount = directories;
    p.g.ReportLines = ReportLineCount(directories);
    p.dir.Write("GLIMMON.TXT", ReportText(ReportLineCount(directories)));
  }
  // Presses `keys`, then ESC; returns the exit status of the run.
  int View(const std::vector<Key>& keys) {
    // All keys are queued before the run, since nothing can press one while the viewer is running.
    // The closing ESC makes ViewReport return, which the tests see as status -1; a run that used
    // up its keys would give -2.
    for (const Key& k : keys) p.keys.Press(k);
    p.keys.Esc();
    return p.Run([](Glimmon& g) { ViewReport(g); });
  }
  // The report line on the window's first row.
  int TopShown() const {
    std::string row = p.Row(2);
    return row.rfind("line ", 0) == 0 ? std::stoi(row.substr(5)) : -1;
  }
  int Cue3Count() const {
    int n = 0;
    // Cue 3 is recognised as a single note of 990 Hz. Other sounds are not counted here, so tests
    // also compare the number of all sounds played.
    for (const auto& notes : p.speaker.played)
      if (notes.size() == 1 && notes[0].hz == 990) ++n;
    return n;
  }

  InProcess p;
};

TEST_F(Viewer, ShortBarForThirteenDirectoriesLongBarFromFourteen) {
  // The window has 24 rows. Thirteen directories make 25 lines, of which the last is empty and
  // need not be shown, so all fits; fourteen make 26, one too many, and the bar names the
  // scrolling keys.
  for (auto [dirs, bar] : {std::pair{13, kShortBar}, {1, kShortBar}, {14, kLongBar}}) {
    InProcess run;
    run.g.DirectoryCount = dirs;
    run.g.ReportLines = ReportLineCount(dirs);
    run.dir.Write("GLIMMON.TXT", ReportText(ReportLineCount(dirs)));
    run.keys.Esc();
    ASSERT_EQ(run.Run([](Glimmon& g) { ViewReport(g); }), -1);
    EXPECT_EQ(run.Row(1), bar) << dirs;
    // The bar is coloured to column 76 whatever its text: the short one ends at column 33 and is
    // filled up with blanks.
    for (int col = 1; col <= 76; ++col) {
      EXPECT_EQ(run.At(1, col).fg, 0) << dirs << " col " << col;
      EXPECT_EQ(run.At(1, col).bg, 3) << dirs << " col " << col;
    }
    for (int col = 77; col <= 80; ++col) EXPECT_EQ(run.At(1, col).bg, 0) << col;
    EXPECT_EQ(run.At(2, 1).fg, 7);
    EXPECT_EQ(run.At(2, 1).bg, 0);
  }
}

TEST_F(Viewer, ThirteenDirectoriesFitAndEveryScrollingKeyOnlySounds) {
  Report(13);  // 25 lines: lines 1-24 on rows 2-25
  ASSERT_EQ(View(kScrollingKeys), -1);
  // Eight keys, eight cues: none of them can move a view whose first line is also its last
  // possible top.
  EXPECT_EQ(Cue3Count(), 8);
  EXPECT_EQ(p.speaker.played.size(), 8u);
  EXPECT_EQ(TopShown(), 1);
  EXPECT_EQ(p.Row(24), "line 23");
  EXPECT_EQ(p.Row(25), kClosingRule);
}

TEST_F(Viewer, ShortReportStandsFromRowTwoAndLeavesTheRestEmpty) {
  Report(1);  // 11 lines
  ASSERT_EQ(View({kDown, kEnd}), -1);
  EXPECT_EQ(Cue3Count(), 2);
  EXPECT_EQ(p.Row(2), "line 1");
  EXPECT_EQ(p.Row(11), kClosingRule);
  for (int row = 12; row <= 25; ++row) EXPECT_EQ(p.Row(row), "") << row;
}

// One row of the key table: a report size, the keys pressed, and the view and cue count they must
// leave.
struct KeyCase {
  const char* name;
  int directories;
  std::vector<Key> keys;
  int top;   // report line on row 2 afterwards
  int cues;  // cue 3 sounded this often
};
// Test names and failure messages show the case by its name.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }


// Viewer already is a gtest Test, so the parameter comes in through WithParamInterface; deriving
// from TestWithParam as well would bring in a second Test base.
class ViewerKeys : public Viewer, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ViewerKeys, LeaveTheViewWhereTheTableSays) {
  const KeyCase& c = GetParam();
  Report(c.directories);
  ASSERT_EQ(View(c.keys), -1);
  EXPECT_EQ(TopShown(), c.top);
  EXPECT_EQ(Cue3Count(), c.cues);
  // No sound other than the cues counted above may have been played.
  EXPECT_EQ(p.speaker.played.size(), static_cast<size_t>(c.cues));
}

// 14 directories: 26 lines, LastTop 2. 100 directories: 112 lines, LastTop 88.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewerKeys,
    ::testing::Values(
        KeyCase{"FourteenOneStepDown", 14, {kDown}, 2, 0},
        KeyCase{"FourteenSecondStepSounds", 14, {kDown, kDown}, 2, 1},
        KeyCase{"FourteenEndThenBack", 14, {kEnd, kUp, kUp}, 1, 1},
        KeyCase{"RightIsDown", 14, {kRight, kRight}, 2, 1},
        KeyCase{"LeftIsUp", 14, {kRight, kLeft, kLeft}, 1, 1},
        KeyCase{"UpOnFirstLine", 100, {kUp}, 1, 1},
        KeyCase{"HomeOnFirstLine", 100, {kHome}, 1, 1},
        KeyCase{"PgDnSteps23", 100, {kPgDn, kPgDn}, 47, 0},
        KeyCase{"PgDnNearEndLandsOnLastTop", 100, {kEnd, kUp, kUp, kUp, kUp, kUp, kPgDn}, 88, 0},
        KeyCase{"PgDnPastEndStops", 100, Repeat(kPgDn, 4), 88, 0},
        KeyCase{"DownOnLastTop", 100, {kEnd, kDown}, 88, 1},
        KeyCase{"EndOnLastTop", 100, {kEnd, kEnd}, 88, 1},
        KeyCase{"PgDnOnLastTop", 100, {kEnd, kPgDn}, 88, 1},
        KeyCase{"PgUpFromLine24", 100, Repeat(kDown, 23) + std::vector{kPgUp}, 1, 0},
        KeyCase{"PgUpFromLine2", 100, {kDown, kPgUp}, 1, 0},
        KeyCase{"PgUpFromLine31", 100, Repeat(kDown, 30) + std::vector{kPgUp}, 8, 0},
        KeyCase{"RightAsDownTimesThree", 100, Repeat(kRight, 3), 4, 0},
        KeyCase{"LeftAsUpFromEnd", 100, {kEnd, kLeft, kLeft}, 86, 0},
        KeyCase{"HomeFromEnd", 100, {kEnd, kHome}, 1, 0},
        KeyCase{"LettersEnterAndOtherKeysDoNothing", 100,
                {"a", "Q", "\r", " ", ExtendedKey(59), ExtendedKey(83)}, 1, 0},
        KeyCase{"OtherKeysBetweenScrolls", 100, {kDown, "x", "\r", kDown}, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Viewer, EndPutsTheClosingRuleOnTheBottomRowAndNeverTheEmptyLastLine) {
  Report(100);  // line 111 the rule, line 112 empty
  ASSERT_EQ(View({kEnd}), -1);
  EXPECT_EQ(TopShown(), 88);
  EXPECT_EQ(p.Row(24), "line 110");
  EXPECT_EQ(p.Row(25), kClosingRule);
}

TEST_F(Viewer, KeysThatCannotMoveTheViewLeaveTheScreenUntouched) {
  Report(100);
  ASSERT_EQ(View({kEnd}), -1);
  // The screen's version after a single End is the measure for the second run, which presses the
  // same End and then five keys that must not write anything.
  uint64_t after_one = p.console.screen().Version();

  InProcess again;
  again.g.DirectoryCount = 100;
  again.g.ReportLines = ReportLineCount(100);
  again.dir.Write("GLIMMON.TXT", ReportText(ReportLineCount(100)));
  // After the first End, the next four keys would scroll beyond the last top, and extended key 59
  // is not a scrolling key. The sounds they make do not touch the screen.
  for (const Key& k : {kEnd, kEnd, kDown, kPgDn, kRight, ExtendedKey(59)}) again.keys.Press(k);
  again.keys.Esc();
  ASSERT_EQ(again.Run([](Glimmon& g) { ViewReport(g); }), -1);
  EXPECT_EQ(again.console.screen().Version(), after_one);
}

// The menu draws its frame after the viewer returns, so the viewer must give back the full window
// and plain colours, not its own window below the bar.
TEST_F(Viewer, LeavesTheWholeScreenAsWindowInWhiteOnBlack) {
  Report(14);
  ASSERT_EQ(View({kDown}), -1);
  const Screen& s = p.console.screen();
  EXPECT_EQ(s.WindowTop(), 1);
  EXPECT_EQ(s.WindowBottom(), 25);
  EXPECT_EQ(s.Foreground(), 7);
  EXPECT_EQ(s.Background(), 0);
  EXPECT_EQ(p.Row(1), kLongBar);  // the bar and the view stay until the frame
  EXPECT_EQ(TopShown(), 2);
}

TEST_F(Viewer, EightyCharacterLinesTakeOneRowEachAndLongerOnesNeverScroll) {
  p.g.DirectoryCount = 14;
  p.g.ReportLines = 26;
  std::string text;
  const std::string full(80, 'A'), over(100, 'B');
  for (int k = 1; k <= 26; ++k)
    text += (k % 3 == 1 || k == 24 ? full : k == 5 ? over : "line " + std::to_string(k)) + "\r\n";
  p.dir.Write("GLIMMON.TXT", text);
  ASSERT_EQ(View({}), -1);
  EXPECT_EQ(p.Row(2), full);
  EXPECT_EQ(p.Row(3), "line 2");
  EXPECT_EQ(p.Row(5), full);
  EXPECT_EQ(p.Row(6), std::string(80, 'B'));
  EXPECT_EQ(p.Row(7), "line 6");
  EXPECT_EQ(p.Row(25), full);  // line 24 on the bottom row, written to column 80
}

TEST_F(Viewer, HundredThousandLineReportIsHeldWhole) {
  p.g.DirectoryCount = 99990;
  p.g.ReportLines = 100000;
  p.dir.Write("GLIMMON.TXT", ReportText(100000));
  ASSERT_EQ(View({kEnd, kUp, kPgUp}), -1);
  // End goes to 100000 - 24 = 99976, Up to 99975, and PgUp takes off 23 more, which gives 99952.
  // Row 25 is 23 lines further down, at 99975.
  EXPECT_EQ(TopShown(), 99976 - 24);
  EXPECT_EQ(p.Row(25), "line " + std::to_string(99975));
}

TEST_F(Viewer, FailuresAreReportedAsScreenViewerStage) {
  struct Failure { int error, stage; };
  // With -1 no file is written and opening it gives error 53. With 40 the file has more lines than
  // the 22 there is room for, which gives error 9. Both must carry stage 120.
  for (auto [lines, expected] : {std::pair{-1, Failure{53, 120}}, {40, Failure{9, 120}}}) {
    InProcess run;
    run.g.DirectoryCount = 2;
    run.g.ReportLines = 22;  // room for 22 lines
    if (lines > 0) run.dir.Write("GLIMMON.TXT", ReportText(lines));
    std::vector<Failure> seen;
    run.keys.Press(kDown);
    run.keys.Esc();
    ASSERT_EQ(run.Run([&](Glimmon& g) {
      ArmRecovery([&](int error, int stage) {
        seen.push_back({error, stage});
        // Skip lets the viewer go on with what it has, so the test can look at the screen after
        // the error.
        return RecoveryAction::Skip;
      });
      ViewReport(g);
    }), -1);
    // A single report is expected even for 18 lines too many: reading stops at the first one that
    // does not fit.
    ASSERT_EQ(seen.size(), 1u) << lines;
    EXPECT_EQ(seen[0].error, expected.error);
    EXPECT_EQ(seen[0].stage, expected.stage);
    // What could be read is shown; the view cannot move.
    EXPECT_EQ(run.Row(2), lines > 0 ? "line 1" : "");
    EXPECT_EQ(run.Row(23), lines > 0 ? "line 22" : "");
    EXPECT_EQ(run.Row(24), "");
  }
}

// A read that fails in the middle of the read-back is reported once with
// the viewer's stage; what was read before it is shown.
TEST_F(Viewer, AReadFailingMidwayIsReportedAndWhatWasReadIsShown) {
  Report(40);
  ScriptedFiles files;
  files.Script(FileCall::kRead, 1, {Short(99), Fail(EIO)});  // lines 1-12 and one byte of 13
  std::vector<std::pair<int, int>> failures;
  p.keys.Esc();
  EXPECT_EQ(p.Run([&](Glimmon& g) {
    ArmRecovery([&](int error, int stage) {
      failures.emplace_back(error, stage);
      // Hands the error to the program's own recovery and does not choose an action itself, so the
      // real decision for this stage is tested; the list just keeps a record.
      return RecoverFromError(g, error, stage);
    });
    ViewReport(g);
  }), -1);
  EXPECT_EQ(failures, (std::vector<std::pair<int, int>>{{kDeviceIoError, 120}}));
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(p.Row(k + 1), "line " + std::to_string(k));
  EXPECT_EQ(p.Row(14), "");  // the line the failed read was to give
  EXPECT_EQ(p.Row(15), "");
  // One short read and one failed read; a third call would mean that the viewer tried again or
  // read on.
  EXPECT_EQ(files.Calls(FileCall::kRead), 2);  // nothing read after the skip
}

}  // namespace
}  // namespace glimmon::testing
