// The work file and the listing's outcome as a user meets them: a listing
// cut short is reported and never becomes a report, a file planted or left
// under the work file's name never stands in for this run's output, and a
// folder that takes no work file is said to be one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/as_nobody.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"
#include "tests/support/screen_texts.h"
#include "tests/support/tiny_fs.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

const char* kFinished = "Finished!";
const char* kTooLow = "This program requires MS-DOS Version 5.00 or higher.";

fs::path StandIn(const TempDir& dir, const std::string& listing, const std::string& version = "") {
  fs::path path = dir.path() / "interp.sh";
  WriteStandIn(path, listing, version);
  return path;
}

PtyOptions WithInterpreter(const TempDir& dir, const fs::path& comspec) {
  PtyOptions o;
  o.cwd = (dir.path() / "work").string();
  o.env = {{"COMSPEC", comspec.string()}, {"GLIMMON_SOUND", "off"}};
  fs::create_directories(o.cwd);
  return o;
}

TEST(ListingOutcome, ACutListingIsReportedInStage70AndNeverBecomesTheReport) {
  const std::string part = "printf ' Directory of C:\\\\\\r\\n Directory of C:\\\\HALF\\r\\n' > GLIMMON.TMP; ";
  struct Case {
    const char* what;
    std::string ending;
    const char* error;
  } cases[] = {
      {"device full", part + "exit 4", "Error  61  in line  70 Pausing 5 seconds."},
      {"killed", part + "kill -9 $$", "Error  57  in line  70 Pausing 5 seconds."},
      {"write failed", part + "exit 5", "Error  57  in line  70 Pausing 5 seconds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PtyOptions o = WithInterpreter(dir, StandIn(dir, c.ending));
    dir.Write("work/GLIMMON.TXT", "an earlier report\r\n");
    PtyProgram p(o);
    ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
    p.Type("c\r");
    ASSERT_TRUE(p.WaitForText(c.error)) << p.Dump();
    p.Type("k");  // ends the pause
    ASSERT_TRUE(p.WaitForText("The listing of C: did not complete, so no report was written.")) << p.Dump();
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    EXPECT_FALSE(p.WaitForText(kFinished, 0, std::chrono::milliseconds(0))) << p.Dump();
    EXPECT_FALSE(dir.Exists("work/GLIMMON.TMP"));
    EXPECT_EQ(dir.Read("work/GLIMMON.TXT"), "an earlier report\r\n");
  }
}

// With the bundled interpreter: a drive bound to a folder that is not there
// is not found, whatever a work file left behind holds.
TEST(WorkFile, AStaleFileNeverMakesAMissingDriveFound) {
  TempDir dir;
  fs::create_directories(dir.path() / "work");
  dir.Write("work/GLIMMON.TMP", " Volume in drive C is STALE\r\n Directory of C:\\\r\n");
  PtyProgram p(GlimmonOnDrive((dir.path() / "gone").string(), (dir.path() / "work").string()));
  ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
  p.Type("c\r");
  ASSERT_TRUE(p.WaitForText("I can't find that drive. Try again.")) << p.Dump();
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_FALSE(dir.Exists("work/GLIMMON.TMP"));
}

// A read-only work file of another user with a forged listing, and a link
// to a file outside: both are removed (never written through), and the
// report is the drive's own.
TEST(WorkFile, APlantedFileOrLinkIsReplacedAndWhatItNamesIsUntouched) {
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "foreign file");
    TempDir dir;
    dir.Write("drive/REAL/ONE.TXT", "1");
    dir.Write("victim.txt", "keep me\n");
    fs::create_directories(dir.path() / "work");
    fs::path planted = dir.path() / "work" / "GLIMMON.TMP";
    if (link) {
      fs::create_symlink(dir.path() / "victim.txt", planted);
    } else {
      dir.Write("work/GLIMMON.TMP", " Directory of C:\\\r\n Directory of C:\\FORGED\r\n");
      ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
      ::chmod(planted.c_str(), 0444);
    }
    PtyProgram p(GlimmonOnDrive((dir.path() / "drive").string(), (dir.path() / "work").string()));
    ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
    p.Type("q\r");
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    std::string report = dir.Read("work/GLIMMON.TXT");
    EXPECT_NE(report.find("REAL"), std::string::npos) << report;
    EXPECT_EQ(report.find("FORGED"), std::string::npos) << report;
    EXPECT_EQ(dir.Read("victim.txt"), "keep me\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(planted)));
  }
}

// A folder that takes no work file: an ordinary user's in a folder it
// cannot write, and one removed while the shell stood in it. The version
// probe cannot write the work file, and the user is told that, naming the
// folder, not that DOS is too old.
TEST(WorkFile, AFolderThatTakesNoWorkFileIsSaidToBeOneByName) {
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "not writable");
    TempDir dir;
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(work.c_str(), 0755);  // root's: not writable for uid 65534
    PtyOptions o = GlimmonOnDrive("/", work.string());
    std::string where = fs::canonical(work).string();  // as the system names it
    if (removed) {
      o.args.insert(o.args.begin(), {"-c", "rmdir \"$PWD\" && exec \"$0\" \"$@\"", o.program});
      o.program = "/bin/sh";
      where = "the current folder, which no longer exists";
    } else {
      DropToNobody(o.program, o.args);
    }
    PtyProgram p(o);
    const std::string problem = "The program cannot write its work file GLIMMON.TMP in " + where + " (error 75)!";
    ASSERT_TRUE(p.WaitForText(kCorrectPrompt)) << p.Dump();
    EXPECT_NE(ScreenText(p).find(problem), std::string::npos) << problem << "\n" << p.Dump();
    p.Press(NamedKey::kEsc);
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    EXPECT_FALSE(p.WaitForText(kTooLow, 0, std::chrono::milliseconds(0))) << p.Dump();
  }
}

// A full device while the version probe writes: said plainly, and Enter
// tries again once the user made room.
TEST(WorkFile, AFullDeviceAtTheVersionProbeIsSaidAndRetried) {
  TempDir dir;
  fs::path flag = dir.path() / "full";
  std::ofstream(flag) << "";
  PtyOptions o = WithInterpreter(
      dir, StandIn(dir, ":", "if [ -e '" + flag.string() + "' ]; then exit 4; fi; printf '\\r\\nTest Version 6.22\\r\\n' > GLIMMON.TMP"));
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitForText(kCorrectPrompt)) << p.Dump();
  EXPECT_NE(ScreenText(p).find("The disk is full: the program cannot write GLIMMON.TMP in " + fs::canonical(o.cwd).string() + " (error 61)!"),
            std::string::npos)
      << p.Dump();
  fs::remove(flag);
  p.Press(NamedKey::kEnter);
  ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
  p.Type("\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_FALSE(p.WaitForText(kTooLow, 0, std::chrono::milliseconds(0))) << p.Dump();
}

}  // namespace
}  // namespace glimmon::testing

namespace glimmon::testing {
namespace {

// The bundled interpreter fills the folder's file system with the listing:
// 61 in stage 70, and no report.
TEST(ListingOutcome, AListingThatFillsTheDiskIsReportedWithTheRealInterpreter) {
  TempDir dir;
  TinyFileSystem drive(dir.path() / "drive", "8m"), tiny(dir.path() / "work", "64k");
  if (!tiny.Mounted() || !drive.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // A listing of some 200 KiB, far more than the work file's 64 KiB.
  for (int i = 0; i < 1500; ++i) fs::create_directories(dir.path() / "drive" / ("DIRECTORY" + std::to_string(i)));
  PtyProgram p(GlimmonOnDrive((dir.path() / "drive").string(), (dir.path() / "work").string()));
  ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
  p.Type("c\r");
  ASSERT_TRUE(p.WaitForText("Error  61  in line  70 Pausing 5 seconds.")) << p.Dump();
  p.Type("k");
  ASSERT_TRUE(p.WaitForText("The listing of C: did not complete, so no report was written.")) << p.Dump();
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_FALSE(p.WaitForText(kFinished, 0, std::chrono::milliseconds(0))) << p.Dump();
  EXPECT_FALSE(dir.Exists("work/GLIMMON.TMP"));
  EXPECT_FALSE(dir.Exists("work/GLIMMON.TXT"));
}

}  // namespace
}  // namespace glimmon::testing
