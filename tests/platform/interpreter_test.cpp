#include "platform/interpreter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

using testing::TempDir;

// Runs one command line with COMSPEC set, recording the error numbers the
// recovery is handed (each failure skipped).
std::vector<int> RunWith(const std::string& comspec, const std::string& line) {
  setenv("COMSPEC", comspec.c_str(), 1);
  std::vector<int> errors;
  ArmRecovery([&](int error, int) {
    errors.push_back(error);
    return RecoveryAction::Skip;
  });
  Interpreter().Run(line);
  ArmRecovery({});
  unsetenv("COMSPEC");
  return errors;
}

TEST(Interpreter, RunsTheCommandLineAsOneArgumentBehindSlashC) {
  TempDir dir;
  dir.Write("interp.sh",
            "#!/bin/sh\n"
            "printf '%s|%s|%s' \"$#\" \"$1\" \"$2\" > args.txt\n"
            "cat > stdin.txt\n"       // stdin is /dev/null: nothing, and no wait
            "echo noise >&2\n"        // stderr goes nowhere near the terminal
            "exit 7\n");              // its own status is no failure
  chmod((dir.path() / "interp.sh").c_str(), 0755);
  EXPECT_TRUE(RunWith((dir.path() / "interp.sh").string(), "DIR C:\\*.* /s > GLIMMON.TMP").empty());
  EXPECT_EQ(dir.Read("args.txt"), "2|/C|DIR C:\\*.* /s > GLIMMON.TMP");
  EXPECT_EQ(dir.Read("stdin.txt"), "");
}

TEST(Interpreter, OneThatCannotStartIsARunTimeError) {
  TempDir dir;
  dir.Write("not-executable", "#!/bin/sh\n");
  chmod((dir.path() / "not-executable").c_str(), 0644);
  EXPECT_EQ(RunWith((dir.path() / "missing").string(), "VER > GLIMMON.TMP"), std::vector<int>{53});
  // Without an execute bit even root cannot run it.
  EXPECT_EQ(RunWith((dir.path() / "not-executable").string(), "VER"), std::vector<int>{70});
}

}  // namespace
}  // namespace glimmon
