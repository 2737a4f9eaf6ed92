// A listing is used only when it is whole: the terminal run refuses one
// that holds no directory or lacks its closing summary as it refuses a
// listing whose interpreter was killed, and keeps the earlier report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/cut_listings.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// Control characters, a lone CR and bytes past ASCII: whatever a report
// holds, it is kept as it is.
const std::string kEarlierReport("an earlier report\r\n\x1b\xcd\xcd\r\x00 end\r\n", 30);

// One run of the program on the stand-in's listing.
void RunOn(const TempDir& dir, const ListingCase& c) {
  const fs::path work = dir.path() / "work", script = dir.path() / "interp.sh";
  fs::remove_all(work);
  fs::create_directories(work);
  WriteStandIn(script, c.command);
  dir.Write("work/GLIMMON.TXT", kEarlierReport);
  PtyOptions o;
  o.cwd = work.string();
  o.env = {{"COMSPEC", script.string()}, {"GLIMMON_SOUND", "off"}};
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitForText("To proceed, enter the letter of the drive to be evaluated...")) << p.Dump();
  p.Type("c\r");
  if (c.flaw == Flaw::kNone) {
    ASSERT_TRUE(p.WaitForText("Print it to Screen or Printer, or Quit (S,P, or Q)?")) << p.Dump();
    EXPECT_TRUE(p.WaitForText("Finished!", 0, std::chrono::milliseconds(0))) << p.Dump();
    p.Type("q\r");
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    EXPECT_NE(dir.Read("work/GLIMMON.TXT").find("It lists 4 directories."), std::string::npos);
    return;
  }
  ASSERT_TRUE(p.WaitForText("Error  62  in line  70 Pausing 5 seconds.")) << p.Dump();
  p.Type("k");  // ends the pause
  ASSERT_TRUE(p.WaitForText("The listing of C: did not complete, so no report was written.")) << p.Dump();
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_FALSE(p.WaitForText("Finished!", 0, std::chrono::milliseconds(0))) << p.Dump();
  EXPECT_EQ(dir.Read("work/GLIMMON.TXT"), kEarlierReport);
  EXPECT_FALSE(dir.Exists("work/GLIMMON.TMP"));
}

TEST(WholeListing, OnlyAWholeListingBecomesTheReport) {
  TempDir dir;
  for (const ListingCase& c : ListingCases(dir.path())) {
    SCOPED_TRACE(c.what);
    RunOn(dir, c);
  }
}

}  // namespace
}  // namespace glimmon::testing
