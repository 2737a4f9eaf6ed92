// The progress of a run without a terminal, as a user watching its standard
// error on a terminal meets it: the count of directories listed so far,
// kept up while the interpreter writes, and gone when the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/batch/batch_harness.h"
#include "tests/support/dos_listing.h"
#include "tests/support/cut_listings.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// The stand-in writes the listing up to the third directory (the root and
// A are listed), waits until the test has seen them counted, then writes
// the rest and ends.
TEST(BatchProgress, TheCountOfDirectoriesListedRisesOnStandardErrorWhileTheListingIsWritten) {
  TempDir dir;
  fs::create_directories(dir.path() / "work");
  const std::string whole = WholeListing();
  const size_t held = whole.find(dos::Header("B"));
  ASSERT_NE(held, std::string::npos);
  dir.Write("first.txt", whole.substr(0, held));
  dir.Write("rest.txt", whole.substr(held));
  const fs::path script = dir.path() / "interp.sh";
  const std::string d = "'" + dir.path().string() + "'";
  WriteStandIn(script, "cat " + d + "/first.txt > GLIMMON.TMP\n"
                       "        while [ ! -e " + d + "/go ]; do sleep 0.01; done\n"
                       "        cat " + d + "/rest.txt >> GLIMMON.TMP");
  PtyOptions o;
  o.args = {"--report", "-o", "out.txt"};
  o.cwd = (dir.path() / "work").string();
  o.env = {{"COMSPEC", script.string()}};
  o.unset = {"GLIMMON_DRIVE_C"};
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitForText("Reading directories  2", 1)) << p.Dump();
  EXPECT_EQ(p.RowText(1), "Reading directories  2") << "the row without the screen's indent";
  std::ofstream(dir.path() / "go") << "";
  ASSERT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_EQ(p.RowText(1), "") << p.Dump();
  EXPECT_NE(ReadFile(dir.path() / "work" / "out.txt").find("It lists 4 directories."), std::string::npos);
}

}  // namespace
}  // namespace glimmon::testing
