// The command line of a run without a terminal, and the help that names it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/batch/batch_harness.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

TEST(BatchUsage, HelpNamesTheOptions) {
  BatchOutcome run = RunGlimmon({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* text : {"glimmon --report [-o FILE] [--utf8] [PATH]", "glimmon --largest N [--total] [PATH]",
                           "  -o, --output=FILE", "      --utf8", "      --largest=N", "      --total",
                           "glimmon --changes OLD [PATH | NEW]", "      --changes=OLD"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << " in:\n" << run.out;
}

// Every spelling a user may type for the same request: short and long,
// a value joined or apart, an abbreviated long name, PATH before or after
// the options or behind "--". Each gives what the first gives.
TEST(BatchUsage, EverySpellingOfARequestRunsTheSame) {
  TempDir dir;
  MakeFile(dir.path() / "drive" / "a" / "f", 300);
  MakeFile(dir.path() / "drive" / "b" / "f", 20);
  struct Same {
    bool dated;  // a report, whose date line is the run's own
    std::vector<std::vector<std::string>> args;
  };
  const Same spellings[] = {
      {false,
       {{"--largest", "2", "drive"},
       {"--largest=2", "drive"},
       {"drive", "--largest", "2"},
       {"--larg=2", "drive"},
       {"--largest", "2", "--", "drive"}}},
      {true,
       {{"--report", "-o", "-", "--utf8", "drive"},
       {"--report", "-o-", "--utf8", "drive"},
       {"--utf8", "--output=-", "drive", "--report"},
       {"--rep", "--output", "-", "--utf", "--", "drive"}}},
  };
  for (const Same& same : spellings) {
    auto text = [&](const BatchOutcome& run) { return same.dated ? WithoutTime(run.out) : run.out; };
    BatchOutcome first = RunGlimmon(same.args[0], BatchOptions(dir.path()));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_NE(first.out, "");
    for (const auto& args : same.args) {
      BatchOutcome run = RunGlimmon(args, BatchOptions(dir.path()));
      EXPECT_EQ(run.status, 0) << args[0] << " " << args[1] << ": " << run.err;
      EXPECT_EQ(text(run), text(first)) << args[0] << " " << args[1];
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "GLIMMON.TXT"));
}

}  // namespace
}  // namespace glimmon::testing
