// The command line of a run without a terminal, and the help that names it.
#include <gtest/gtest.h>

#include "tests/batch/batch_harness.h"

namespace glimmon::testing {
namespace {

TEST(BatchUsage, ErrorsExitWith2) {
  const std::vector<std::string> cases[] = {
      {"--largest", "0"},       {"--largest", "many"},     {"--largest"},
      {"--report", "a", "b"},   {"--report", "--largest", "3"}, {"--report", "-o"},
      {"--largest", "3", "--utf8"}, {"--report", "--colour"}, {"--report", "--total"},
      {"--changes"}, {"--changes", "old.txt", "-o", "x"}, {"--changes", "a", "--largest", "3"}, {"--changes=", "drive"},
  };
  for (const auto& args : cases) {
    BatchOutcome run = RunGlimmon(args);
    EXPECT_EQ(run.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_TRUE(run.err.starts_with("glimmon: ")) << run.err;
    EXPECT_NE(run.err.find("Usage: glimmon --report"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(BatchUsage, HelpNamesTheOptions) {
  BatchOutcome run = RunGlimmon({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* text : {"glimmon --report [-o FILE] [--utf8] [PATH]", "glimmon --largest N [--total] [PATH]",
                           "  -o, --output=FILE", "      --utf8", "      --largest=N", "      --total",
                           "glimmon --changes OLD [PATH | NEW]", "      --changes=OLD"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << " in:\n" << run.out;
  // --help goes alone; beside a batch option it is a usage error, not a run.
  EXPECT_EQ(RunGlimmon({"--report", "--help"}).status, 2);
}

}  // namespace
}  // namespace glimmon::testing
