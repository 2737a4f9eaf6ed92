// One run per folder: a second run where another works (of the same user or
// another) says the folder is busy and touches nothing of the first's; Enter
// tries again and proceeds once the first has ended, ESC ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/as_nobody.h"
#include "tests/support/cut_listings.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"
#include "tests/support/screen_texts.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;


// The text window as one text, its rows padded to the full width, so that a
// message the screen wraps is found whole.
std::string Window(const PtyProgram& p) {
  std::string text;
  for (int row = 4; row <= 25; ++row) {
    std::string line = p.RowText(row);
    text += line + std::string(line.size() < 80 ? 80 - line.size() : 0, ' ');
  }
  return text;
}

// A folder that uid 65534 may work in too, and a stand-in whose listing
// stops halfway until the test lets it go on.
struct Shared {
  TempDir dir;
  fs::path work = dir.path() / "work", script = dir.path() / "interp.sh", go = dir.path() / "go";
  std::string half = WholeListing().substr(0, WholeListing().size() / 2);
  Shared() {
    fs::create_directories(work);
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(work, fs::perms(0777));
    dir.Write("half.txt", half);
    dir.Write("rest.txt", WholeListing().substr(half.size()));
    dir.Write("work/GLIMMON.TXT", "an earlier report\r\n");
    const std::string d = "'" + dir.path().string() + "'";
    WriteStandIn(script, "cat " + d + "/half.txt > GLIMMON.TMP\n"
                         "        while [ ! -e " + d + "/go ]; do sleep 0.01; done\n"
                         "        cat " + d + "/rest.txt >> GLIMMON.TMP");
    fs::permissions(script, fs::perms(0755));
  }
  PtyOptions Options(bool as_nobody = false) const {
    PtyOptions o;
    o.cwd = work.string();
    o.env = {{"COMSPEC", script.string()}, {"GLIMMON_SOUND", "off"}};
    if (as_nobody) DropToNobody(o.program, o.args);
    return o;
  }
  std::string Busy() const { return "Another run of GLIMMON is working in " + work.string() + " (error 70)! "; }
};

TEST(FolderBusy, ASecondRunTouchesNothingOfTheFirstsAndEscEndsIt) {
  for (bool another_user : {false, true}) {
    SCOPED_TRACE(another_user ? "another user" : "the same user");
    Shared s;
    PtyProgram first(s.Options());
    ASSERT_TRUE(first.WaitForText(kDrivePrompt)) << first.Dump();
    first.Type("c\r");
    ASSERT_TRUE(first.WaitUntil([&] { return s.dir.Read("work/GLIMMON.TMP") == s.half; })) << first.Dump();

    PtyProgram second(s.Options(another_user));
    ASSERT_TRUE(second.WaitUntil([&] { return Window(second).find(s.Busy()) != std::string::npos; }))
        << second.Dump();
    ASSERT_TRUE(second.WaitForText(kCorrectPrompt)) << second.Dump();
    second.Press(NamedKey::kEsc);
    EXPECT_EQ(second.WaitForExit(), 0) << second.Dump();
    EXPECT_EQ(s.dir.Read("work/GLIMMON.TMP"), s.half);
    EXPECT_EQ(s.dir.Read("work/GLIMMON.TXT"), "an earlier report\r\n");

    std::ofstream(s.go) << "";
    ASSERT_TRUE(first.WaitForText(kMenuPrompt)) << first.Dump();
    EXPECT_TRUE(first.WaitForText("Finished!", 0, std::chrono::milliseconds(0))) << first.Dump();
    first.Type("q\r");
    EXPECT_EQ(first.WaitForExit(), 0) << first.Dump();
    EXPECT_NE(s.dir.Read("work/GLIMMON.TXT").find("It lists 4 directories."), std::string::npos);
  }
}

TEST(FolderBusy, EnterProceedsOnceTheFirstRunHasEnded) {
  Shared s;
  std::ofstream(s.go) << "";
  PtyProgram first(s.Options());
  ASSERT_TRUE(ScanDriveC(first)) << first.Dump();  // at its menu, the folder still held
  PtyProgram second(s.Options());
  ASSERT_TRUE(second.WaitForText(kCorrectPrompt)) << second.Dump();
  EXPECT_NE(Window(second).find(s.Busy()), std::string::npos) << second.Dump();
  first.Type("q\r");
  EXPECT_EQ(first.WaitForExit(), 0) << first.Dump();
  second.Press(NamedKey::kEnter);
  ASSERT_TRUE(second.WaitForText(kDrivePrompt)) << second.Dump();
  EXPECT_EQ(second.RowText(5), "GLIMMON is a more powerful version of DOS's TREE command.") << second.Dump();
  second.Type("\r");
  EXPECT_EQ(second.WaitForExit(), 0) << second.Dump();
}

// A folder that an ordinary user may write but not read cannot be held:
// that is reported, and the run goes on as ever.
TEST(FolderBusy, AFolderThatCannotBeHeldIsReportedAndTheRunGoesOn) {
  TempDir dir;
  const fs::path drive = dir.path() / "drive", work = dir.path() / "work";
  fs::create_directories(drive / "A");
  fs::create_directories(work);
  fs::permissions(dir.path(), fs::perms(0755));
  fs::permissions(drive, fs::perms(0755));
  fs::permissions(work, fs::perms(0733));
  PtyOptions o = GlimmonOnDrive(drive.string(), work.string());
  DropToNobody(o.program, o.args);
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitForText("Error  75  in line  10 Pausing 5 seconds.")) << p.Dump();
  p.Type("c");  // ends the pause and begins the drive's answer
  ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
  p.Type("\r");
  ASSERT_TRUE(p.WaitForText(kMenuPrompt)) << p.Dump();
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_TRUE(fs::exists(work / "GLIMMON.TXT"));
}

}  // namespace
}  // namespace glimmon::testing
