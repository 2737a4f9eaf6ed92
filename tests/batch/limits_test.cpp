// glimmon --report and --largest under a low limit of open files: the
// report is whole, or one line names the limit and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/batch/batch_harness.h"
#include "tests/support/inprocess.h"
#include "tests/support/sanitizers.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// Deep enough that a directory two levels down is opened along its path.
void MakeDeepTree(const fs::path& root) {
  for (const char* d : {"a", "b", "c"})
    for (const char* e : {"x", "y"}) MakeFile(root / d / e / "z" / "f.txt", 5);
}

TEST(BatchLimits, AReportIsWholeOrTheLimitIsNamed) {
  TempDir dir;
  const fs::path drive = dir.path() / "drive";
  MakeDeepTree(drive);
  fs::create_directories(dir.path() / "free");
  ASSERT_EQ(RunGlimmon({"--report", drive.string()}, BatchOptions(dir.path() / "free")).status, 0);
  const std::string whole = WithoutTime(ReadFile(dir.path() / "free" / "GLIMMON.TXT"));
  ASSERT_NE(whole.find("It lists 16 directories."), std::string::npos) << whole;

  struct Case {
    int limit;
    std::string err;  // empty: the report is whole
  } const cases[] = {
      // glimmon itself cannot be loaded at 3: the system's loader says so.
      {3, "error while loading shared libraries"},
      {4, "glimmon: cannot start " + fs::canonical(GLIMMON_COMMAND_BINARY).string() +
              ": the limit of open files, 4, is too low (listing " + drive.string() + ")\n"},
      {5, "glimmon: cannot start " + fs::canonical(GLIMMON_COMMAND_BINARY).string() +
              ": the limit of open files, 5, is too low (listing " + drive.string() + ")\n"},
      {6, ""},
      {8, ""},
      {12, ""},
  };
  for (const Case& c : cases) {
    if (kSanitized && c.limit < kSanitizerFdRoom) continue;
    SCOPED_TRACE(c.limit);
    const fs::path work = dir.path() / std::to_string(c.limit);
    fs::create_directories(work);
    BatchOutcome report = RunGlimmon({"--report", drive.string()}, BatchOptions(work).FdLimit(c.limit));
    BatchOutcome largest = RunGlimmon({"--largest", "1", drive.string()}, BatchOptions(work).FdLimit(c.limit));
    if (c.err.empty()) {
      EXPECT_EQ(report.status, 0) << report.err;
      EXPECT_EQ(report.err, "");
      EXPECT_EQ(WithoutTime(ReadFile(work / "GLIMMON.TXT")), whole);
      EXPECT_EQ(largest.status, 0) << largest.err;
      EXPECT_EQ(largest.out, "5  1  " + (drive / "a" / "x" / "z").string() + "\n");
      continue;
    }
    EXPECT_NE(report.status, 0);
    EXPECT_NE(largest.status, 0);
    if (c.limit == 3) {
      EXPECT_NE(report.err.find(c.err), std::string::npos) << report.err;
    } else {
      EXPECT_EQ(report.err, c.err);
      EXPECT_EQ(largest.err, c.err);
    }
    EXPECT_EQ(largest.out, "");
    EXPECT_FALSE(fs::exists(work / "GLIMMON.TXT"));
  }
}

}  // namespace
}  // namespace glimmon::testing
