// The program under a low limit of open files, as a user who ran it after
// `ulimit -n N` meets it: the tree is whole, or the recovery names the
// limit (not a missing interpreter, a missing drive or unreadable
// directories) and the old report is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"
#include "tests/support/sanitizers.h"
#include "tests/support/screen_texts.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;


TEST(OpenFiles, UnderALowLimitTheTreeIsWholeOrTheLimitIsNamed) {
  TempDir dir;
  for (const char* d : {"a", "b", "c"})
    for (const char* e : {"x", "y"}) dir.Write("drive/" + std::string(d) + "/" + e + "/z/f.txt", "12345");
  struct Case {
    int limit;
    std::string problem;  // empty: the tree is whole
  } const cases[] = {
      {4, "Cannot start " + fs::canonical(GLIMMON_COMMAND_BINARY).string() + ": the limit of open files, 4, is too low (error 67)!"},
      // The hold on the folder takes one more: the interpreter cannot start.
      {5, "Cannot start " + fs::canonical(GLIMMON_COMMAND_BINARY).string() + ": the limit of open files, 5, is too low (error 67)!"},
      {6, ""},
      {8, ""},
      {12, ""},
  };
  for (const Case& c : cases) {
    if (kSanitized && c.limit < kSanitizerFdRoom) continue;
    SCOPED_TRACE(c.limit);
    const std::string work = "work" + std::to_string(c.limit);
    dir.Write(work + "/GLIMMON.TXT", "an earlier report\r\n");
    PtyOptions o = GlimmonOnDrive((dir.path() / "drive").string(), (dir.path() / work).string());
    o.args = {"--nofile=" + std::to_string(c.limit), o.program};
    o.program = "/usr/bin/prlimit";
    PtyProgram p(o);
    if (c.problem.empty()) {
      ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
      EXPECT_TRUE(p.WaitForText("Finished!")) << p.Dump();
      p.Type("q\r");
      EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
      EXPECT_NE(dir.Read(work + "/GLIMMON.TXT").find("It lists 16 directories."), std::string::npos);
      continue;
    }
    ASSERT_TRUE(p.WaitForText(kCorrectPrompt)) << p.Dump();
    EXPECT_NE(ScreenText(p).find(c.problem), std::string::npos) << p.Dump();
    p.Type("\x1b");  // ends the program
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    EXPECT_EQ(dir.Read(work + "/GLIMMON.TXT"), "an earlier report\r\n");
    EXPECT_FALSE(dir.Exists(work + "/GLIMMON.TMP"));
  }
}

// At a limit of three the system's loader cannot even start the program;
// it says so itself, and nothing is touched.
TEST(OpenFiles, AtThreeTheProgramDoesNotStart) {
  TempDir dir;
  dir.Write("work/GLIMMON.TXT", "an earlier report\r\n");
  PtyOptions o = GlimmonOnDrive((dir.path() / "work").string(), (dir.path() / "work").string());
  o.args = {"--nofile=3", o.program};
  o.program = "/usr/bin/prlimit";
  PtyProgram p(o);
  EXPECT_EQ(p.WaitForExit(), 127) << p.Dump();
  EXPECT_NE(ScreenText(p).find("error while loading shared libraries"), std::string::npos) << p.Dump();
  EXPECT_EQ(dir.Read("work/GLIMMON.TXT"), "an earlier report\r\n");
}

}  // namespace
}  // namespace glimmon::testing
