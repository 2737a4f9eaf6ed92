// A run without a terminal uses a listing only when it is whole: one that
// holds no directory or lacks its closing summary is one line on standard
// error and status 1, with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/batch/batch_harness.h"
#include "tests/support/cut_listings.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

std::string FlawLine(Flaw flaw, const std::string& listed) {
  switch (flaw) {
    case Flaw::kNothing:
      return "glimmon: the interpreter wrote no listing of " + listed + "\n";
    case Flaw::kNoDirectory:
      return "glimmon: the listing of " + listed + " holds no directory\n";
    case Flaw::kCut:
      return "glimmon: the listing of " + listed + " is cut short: its closing summary is missing\n";
    case Flaw::kNone:
      break;
  }
  return "";
}

const ListingCase& CaseNamed(const std::vector<ListingCase>& cases, const std::string& what) {
  for (const ListingCase& c : cases)
    if (c.what == what) return c;
  throw std::invalid_argument("no listing case " + what);
}

TEST(BatchWholeListing, OnlyAWholeListingIsReportedOrRanked) {
  TempDir dir;
  const fs::path work = dir.path() / "work", script = dir.path() / "interp.sh";
  fs::create_directories(work);
  const std::string drive = dir.path().string();  // named as PATH; the stand-in lists its own
  for (const ListingCase& c : ListingCases(dir.path())) {
    SCOPED_TRACE(c.what);
    WriteStandIn(script, c.command);
    dir.Write("work/GLIMMON.TXT", "an earlier report\r\n");
    BatchOutcome report = RunGlimmon({"--report"}, BatchOptions(work).Env("COMSPEC", script.string()));
    BatchOutcome largest =
        RunGlimmon({"--largest", "2", drive}, BatchOptions(work).Env("COMSPEC", script.string()));
    if (c.flaw == Flaw::kNone) {
      EXPECT_EQ(report.status, 0) << report.err;
      EXPECT_NE(ReadFile(work / "GLIMMON.TXT").find("It lists 4 directories."), std::string::npos);
      EXPECT_EQ(largest.status, 0) << largest.err;
      EXPECT_EQ(largest.out, "400  1  " + drive + "/B/C\n300  1  " + drive + "/A\n");
      continue;
    }
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.err, FlawLine(c.flaw, "drive C:"));
    EXPECT_EQ(report.out, "");
    EXPECT_EQ(ReadFile(work / "GLIMMON.TXT"), "an earlier report\r\n");
    EXPECT_EQ(largest.status, 1);
    EXPECT_EQ(largest.err, FlawLine(c.flaw, drive));
    EXPECT_EQ(largest.out, "");
  }
}

// The directories the interpreter could not read are named, and the cut
// that follows them still is.
TEST(BatchWholeListing, ACutAfterUnreadableDirectoriesIsStillSaid) {
  TempDir dir;
  const fs::path script = dir.path() / "interp.sh";
  WriteStandIn(script, "echo 'Cannot read directory C:\\A: Permission denied' >&2; " +
                           CaseNamed(ListingCases(dir.path()), "cut after 300 bytes").command);
  BatchOutcome run = RunGlimmon({"--report", "-o", "-"}, BatchOptions(dir.path()).Env("COMSPEC", script.string()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "glimmon: cannot read directory /A: Permission denied\n" + FlawLine(Flaw::kCut, "drive C:"));
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace glimmon::testing
