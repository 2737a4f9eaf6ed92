// "Reading directories" as a user watches it: the count of directories
// listed so far rises while the interpreter writes, ends at the count the
// parser makes, and says how many directories could not be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/dos_listing.h"
#include "tests/support/as_nobody.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"
#include "tests/support/screen_texts.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;


// A listing of the root and `n` directories below it.
std::string Directories(int first, int n) {
  std::string text;
  for (int i = first; i < first + n; ++i)
    text += dos::Header(i == 0 ? "" : "D" + std::to_string(i)) + "\r\n" + dos::Summary(0, "0") + "\r\n";
  return text;
}

// The stand-in writes three directories, waits until the test has seen
// them counted on the screen, then writes four more and ends.
TEST(ReadingDirectories, TheCountRisesWhileTheListingIsWrittenAndEndsAtTheBranchCount) {
  TempDir dir;
  fs::create_directories(dir.path() / "work");
  dir.Write("first.txt", Directories(0, 3));
  dir.Write("rest.txt", Directories(3, 4) + dos::TotalHeading() + "\r\n" + dos::Summary(0, "0") + "\r\n" + dos::Free() + "\r\n");
  fs::path script = dir.path() / "interp.sh", go = dir.path() / "go";
  const std::string d = "'" + dir.path().string() + "'";
  WriteStandIn(script, "cat " + d + "/first.txt > GLIMMON.TMP\n"
                       "        while [ ! -e " + d + "/go ]; do sleep 0.01; done\n"
                       "        cat " + d + "/rest.txt >> GLIMMON.TMP");
  PtyOptions o;
  o.cwd = (dir.path() / "work").string();
  o.env = {{"COMSPEC", script.string()}, {"GLIMMON_SOUND", "off"}};
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
  p.Type("c\r");
  ASSERT_TRUE(p.WaitForText("       Reading directories  3", 7)) << p.Dump();
  EXPECT_EQ(p.RowText(8), "") << "nothing else moves meanwhile";
  std::ofstream(go) << "";
  ASSERT_TRUE(p.WaitForText(kMenuPrompt)) << p.Dump();
  EXPECT_EQ(p.RowText(7), "       Reading directories  7") << p.Dump();
  EXPECT_EQ(p.RowText(8), "       Counting branches: 7") << p.Dump();
  EXPECT_EQ(p.RowText(9), "       Building the tree: 7") << p.Dump();
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
}

// As an ordinary user, three directories of the drive cannot be read: the
// bundled interpreter reports each, and the row says how many, in bright
// white. They are still listed (and counted) as empty branches.
TEST(ReadingDirectories, DirectoriesThatCouldNotBeReadAreCountedOnTheRow) {
  TempDir dir;
  for (const char* name : {"open/A.TXT", "open/deeper/B.TXT", "shut1/C.TXT", "shut2/D.TXT", "open/shut3/E.TXT"})
    dir.Write(std::string("drive/") + name, "x");
  fs::create_directories(dir.path() / "work");
  ::chmod(dir.path().c_str(), 0755);
  ::chown((dir.path() / "work").c_str(), 65534, 65534);
  for (const char* shut : {"drive/shut1", "drive/shut2", "drive/open/shut3"})
    ::chmod((dir.path() / shut).c_str(), 0);
  PtyOptions o = GlimmonOnDrive((dir.path() / "drive").string(), (dir.path() / "work").string());
  DropToNobody(o.program, o.args);
  PtyProgram p(o);
  ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
  EXPECT_EQ(p.RowText(7), "       Reading directories  6  (3 could not be read)") << p.Dump();
  EXPECT_EQ(p.Foreground(7, 32), 15) << "the note in bright white";
  EXPECT_EQ(p.Foreground(7, 8), 7);
  EXPECT_EQ(p.RowText(8), "       Counting branches: 6") << p.Dump();
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
}

}  // namespace
}  // namespace glimmon::testing
