// Error recovery met as a user meets it: the real program in a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"
#include "tests/support/screen_texts.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

const char* kMissing = "The program cannot find COMMAND.COM!";

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

int RowsReading(const PtyProgram& p, const std::string& text) {
  int n = 0;
  for (int row = 1; row <= 25; ++row) n += p.RowText(row) == text;
  return n;
}

PtyOptions Options(const TempDir& dir, const fs::path& comspec) {
  PtyOptions o;
  o.cwd = dir.path().string();
  o.env = {{"COMSPEC", comspec.string()}, {"GLIMMON_SOUND", "off"}};
  return o;
}

TEST(RecoveryInTheTerminal, AMissingInterpreterIsRetriedAfterEnter) {
  TempDir dir;
  fs::path comspec = dir.path() / "interp.sh";
  PtyProgram p(Options(dir, comspec));
  ASSERT_TRUE(p.WaitForText(kMissing)) << p.Dump();
  ASSERT_TRUE(p.WaitForText(kCorrectPrompt)) << p.Dump();
  EXPECT_EQ(p.Foreground(17, 1), 15) << p.Dump();  // the message in bright white
  // The user puts the interpreter in place and presses Enter.
  WriteScript(comspec, "printf '\\r\\nTest Version 6.22\\r\\n\\r\\n' > GLIMMON.TMP\n");
  p.Press(NamedKey::kEnter);
  ASSERT_TRUE(p.WaitForText("To Quit GLIMMON now, press the Enter key.")) << p.Dump();
  ASSERT_TRUE(p.WaitForText("To proceed, enter the letter of the drive")) << p.Dump();
  p.Press(NamedKey::kEnter);  // an empty answer ends the program
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
}

TEST(RecoveryInTheTerminal, EscAtThePromptEndsWithStatusZeroAndKeepsTheWorkFile) {
  TempDir dir;
  dir.Write("GLIMMON.TMP", "left from an earlier run\r\n");
  PtyProgram p(Options(dir, dir.path() / "missing.sh"));
  ASSERT_TRUE(p.WaitForText(kCorrectPrompt)) << p.Dump();
  p.Type("x");  // other keys do nothing, nor do Ctrl+\, Ctrl+Z and Alt+x
  p.Press(NamedKey::kUp);
  p.Type("\x1c\x1a");
  p.Type("\x1bx");
  // Enter as a marker: the retry fails again and asks again below, which
  // shows that the program read all those keys and is still asking.
  p.Press(NamedKey::kEnter);
  ASSERT_TRUE(p.WaitUntil([&] { return RowsReading(p, kCorrectPrompt) == 2 && RowsReading(p, kMissing) == 2; }))
      << p.Dump();
  p.Press(NamedKey::kEsc);
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_EQ(dir.Read("GLIMMON.TMP"), "left from an earlier run\r\n");
  EXPECT_TRUE(p.WaitForText(kMissing)) << "the last screen stays readable\n" << p.Dump();
}

TEST(RecoveryInTheTerminal, AKeyCutsTheFiveSecondPauseShort) {
  TempDir dir;
  // An interpreter that writes no work file: reading it fails with 53.
  fs::path comspec = dir.path() / "silent.sh";
  WriteScript(comspec, "exit 0\n");
  PtyProgram p(Options(dir, comspec));
  // Written at the cursor, behind "Working... ", so it runs on to the next row.
  ASSERT_TRUE(p.WaitForText("Working... Error  53  in line  32 Pausing 5 seconds.", 15))
      << p.Dump();
  auto pressed = std::chrono::steady_clock::now();
  p.Type("k");
  // The key stays buffered, so it also ends the pause after the failed
  // deletion of the work file; the refusal then ends the program.
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  auto took = std::chrono::steady_clock::now() - pressed;
  EXPECT_LT(took, std::chrono::seconds(4)) << "without the key the two pauses last 10 seconds";
  EXPECT_TRUE(p.WaitForText("This program requires MS-DOS Version 5.00 or higher.")) << p.Dump();
}

}  // namespace
}  // namespace glimmon::testing

namespace glimmon::testing {
namespace {

// Ctrl+C while the interpreter runs a long listing stops the program (and
// the listing) at once, with the terminal restored.
TEST(EndsInTheTerminal, CtrlCDuringAListingEndsTheProgram) {
  TempDir dir;
  fs::path comspec = dir.path() / "slow.sh";
  WriteScript(comspec,
              "case \"$2\" in\n"
              "  VER*) printf '\\r\\nTest Version 6.22\\r\\n\\r\\n' > GLIMMON.TMP ;;\n"
              "  *ZQV*) printf ' Volume in drive C has no label\\r\\n' > GLIMMON.TMP ;;\n"
              "  *) : > listing.started; sleep 30 ;;\n"
              "esac\n");
  PtyProgram p(Options(dir, comspec));
  ASSERT_TRUE(p.WaitForText("enter the letter of the drive")) << p.Dump();
  p.Type("c\r");
  ASSERT_TRUE(p.WaitForText("Reading directories")) << p.Dump();
  ASSERT_TRUE(p.WaitUntil([&] { return dir.Exists("listing.started"); })) << "the listing runs\n" << p.Dump();
  auto pressed = std::chrono::steady_clock::now();
  p.Type("\x03");
  EXPECT_EQ(p.WaitForExit(), 130) << p.Dump();
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(10))
      << "the listing would have taken 30 seconds";
  termios modes = p.Modes();
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_TRUE(modes.c_lflag & ICANON);
}

// On a terminal without an alternate screen the last thing written before
// the end is on the terminal too.
TEST(EndsInTheTerminal, TheLastLineReachesATerminalWithoutAnAlternateScreen) {
  TempDir dir;
  fs::path comspec = dir.path() / "nodrive.sh";
  WriteScript(comspec,
              "case \"$2\" in\n"
              "  VER*) printf '\\r\\nTest Version 6.22\\r\\n\\r\\n' > GLIMMON.TMP ;;\n"
              "  *) : ;;\n"  // no drive: nothing written
              "esac\n");
  PtyOptions o = Options(dir, comspec);
  o.term = "linux";
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitForText("enter the letter of the drive")) << p.Dump();
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_TRUE(p.WaitForText("I can't find that drive. Try again.", 0, std::chrono::seconds(2))) << p.Dump();
}

}  // namespace
}  // namespace glimmon::testing
