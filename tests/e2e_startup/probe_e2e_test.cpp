// The start-up dialogue in a real terminal: the glimmon binary in a
// pseudo-terminal, with a stand-in interpreter or the bundled one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPrompt = "To proceed, enter the letter of the drive to be evaluated...";
const std::string kQuitLine = "To Quit GLIMMON now, press the Enter key.";
const std::string kNotFound = "I can't find that drive. Try again.";

PtyOptions Options(const TempDir& dir) {
  PtyOptions o;
  o.cwd = dir.path().string();
  o.env = {{"GLIMMON_SOUND", "off"}};
  return o;
}

// glimmon in a folder of its own with a stand-in interpreter that answers
// the version probe as DOS 6.22; `sound` binds its cues.
struct StandInSession {
  explicit StandInSession(const std::string& sound = "off") : p(WithStandIn(sound)) {}
  TempDir dir;
  FixtureInterpreter interpreter{dir.path() / "interp", "\r\nMS-DOS Version 6.22\r\n\r\n"};
  PtyProgram p;

 private:
  PtyOptions WithStandIn(const std::string& sound) const {
    PtyOptions o = Options(dir);
    o.env = {{"GLIMMON_SOUND", sound}, {"COMSPEC", interpreter.Path()}};
    return o;
  }
};

// Waits until `row` reads exactly `text` (trailing blanks aside).
bool WaitForRow(PtyProgram& p, int row, const std::string& text) {
  return p.WaitUntil([&] { return p.RowText(row) == text; });
}

TEST(StartUpProbesInTheTerminal, RowsOfTheDialogue) {
  StandInSession s;
  PtyProgram& p = s.p;
  ASSERT_TRUE(p.WaitForText(kPrompt, 17)) << p.Dump();
  EXPECT_EQ(p.RowText(4), "");
  EXPECT_EQ(p.RowText(5), "GLIMMON is a more powerful version of DOS's TREE command.");
  EXPECT_EQ(p.RowText(13), "");
  EXPECT_EQ(p.RowText(15), kQuitLine);
  EXPECT_EQ(p.Foreground(15, 1), 15);
  EXPECT_EQ(p.Cursor(), std::make_pair(17, 62));

  // A rejected answer is blanked and asked for again on the same row.
  p.Type("CD\r");
  ASSERT_TRUE(WaitForRow(p, 18, "")) << p.Dump();
  ASSERT_TRUE(WaitForRow(p, 17, kPrompt)) << p.Dump();
  EXPECT_EQ(p.Cursor(), std::make_pair(17, 62));

  // The stand-in writes nothing for the drive probe: the drive is not there.
  p.Type("q\r");
  ASSERT_TRUE(p.WaitForText(kNotFound, 20)) << p.Dump();
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_EQ(p.RowText(19), "Looking for drive Q:");
  EXPECT_EQ(p.RowText(17), kPrompt + " q");
  EXPECT_FALSE(s.dir.Exists("GLIMMON.TMP"));
  EXPECT_EQ(s.interpreter.Commands(),
            (std::vector<std::string>{"/C VER > GLIMMON.TMP", "/C DIR Q:ZQV.XX > GLIMMON.TMP"}));
}

// Alt with a letter (ESC and the letter together) is one key that the
// answer ignores; a lone ESC still clears the typed answer at once.
TEST(StartUpProbesInTheTerminal, AltWithALetterLeavesTheTypedAnswerAndALoneEscClearsIt) {
  StandInSession s;
  PtyProgram& p = s.p;
  ASSERT_TRUE(p.WaitForText(kPrompt, 17)) << p.Dump();
  p.Type("d");
  ASSERT_TRUE(WaitForRow(p, 17, kPrompt + " d")) << p.Dump();
  p.Press(NamedKey::kEsc);
  ASSERT_TRUE(WaitForRow(p, 17, kPrompt)) << "a lone ESC clears the answer\n" << p.Dump();
  p.Type("q");
  p.Type("\x1bx");  // Alt+x
  p.Type("\r");
  ASSERT_TRUE(p.WaitForText(kNotFound, 20)) << p.Dump();
  EXPECT_EQ(p.RowText(19), "Looking for drive Q:") << "the answer survived Alt+x";
  EXPECT_EQ(p.RowText(17), kPrompt + " q");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
}

// The text written before the end is on the terminal while the program
// still sounds its last cue (it waits for the cue before it gives the
// terminal back), not only once the cue is over.
TEST(StartUpProbesInTheTerminal, TheLastTextShowsBeforeTheLastCueIsOver) {
  StandInSession s("bell");
  PtyProgram& p = s.p;
  ASSERT_TRUE(p.WaitForText(kPrompt, 17)) << p.Dump();
  bool shown_before_the_end = false;
  p.OnChange([&] { shown_before_the_end |= p.AltScreen() && p.RowText(20) == kNotFound; });
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_TRUE(shown_before_the_end) << "the text came only with the terminal given back\n" << p.Dump();
}

// The bundled interpreter, with C: on a small folder and Q: unmapped.
PtyOptions BundledInterpreter(const TempDir& dir) {
  fs::create_directories(dir.path() / "drive" / "DOCS");
  dir.Write("drive/DOCS/LETTER.TXT", "Dear reader\r\n");
  PtyOptions o = Options(dir);
  o.cwd = (dir.path() / "work").string();
  fs::create_directories(o.cwd);
  o.unset = {"COMSPEC"};
  o.env.emplace_back("GLIMMON_DRIVE_C", (dir.path() / "drive").string());
  o.env.emplace_back("GLIMMON_DRIVE_Q", "");
  return o;
}

TEST(StartUpProbesInTheTerminal, BundledInterpreterFindsNoUnmappedDrive) {
  TempDir dir;
  PtyProgram p(BundledInterpreter(dir));
  ASSERT_TRUE(p.WaitForText(kPrompt, 17)) << p.Dump();
  p.Type("q\r");
  ASSERT_TRUE(p.WaitForText(kNotFound, 20)) << p.Dump();
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_EQ(p.RowText(19), "Looking for drive Q:");
  EXPECT_FALSE(fs::exists(dir.path() / "work" / "GLIMMON.TMP"));
}

TEST(StartUpProbesInTheTerminal, BundledInterpreterGoesOnWithAMappedDrive) {
  TempDir dir;
  PtyProgram p(BundledInterpreter(dir));
  ASSERT_TRUE(p.WaitForText(kPrompt, 17)) << p.Dump();
  p.Type("c:\r");
  ASSERT_TRUE(p.WaitForText("Print it to Screen or Printer, or Quit (S,P, or Q)?")) << p.Dump();
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_TRUE(fs::exists(dir.path() / "work" / "GLIMMON.TXT"));
}

}  // namespace
}  // namespace glimmon::testing
