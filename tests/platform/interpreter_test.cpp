#include "platform/interpreter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
            "exit 9\n");              // a status glimmon-command never gives is no failure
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

namespace glimmon {
namespace {

using testing::TempDir;

// glimmon-command's exit statuses for redirected output, and a signal.
TEST(Interpreter, OutcomesOfTheCommandBecomeRunTimeErrors) {
  const struct {
    const char* body;
    std::vector<int> errors;
  } cases[] = {
      {"exit 0", {}},
      {"exit 1", {}},  // DOS's own failures (Bad command...) are no error here
      {"exit 2", {}},
      {"exit 3", {75}},
      {"exit 4", {61}},
      {"exit 5", {57}},
      {"exit 6", {67}},  // too few open files allowed
      {"exit 7", {7}},   // out of memory
      {"exit 9", {}},
      {"kill -9 $$", {57}},
      {"kill -TERM $$", {57}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("interp.sh", std::string("#!/bin/sh\n") + c.body + "\n");
    chmod((dir.path() / "interp.sh").c_str(), 0755);
    EXPECT_EQ(RunWith((dir.path() / "interp.sh").string(), "DIR"), c.errors) << c.body;
  }
}

struct Recording : CommandWatch {
  void Started() override { ++starts; }
  void Running(bool ended) override {
    ended ? ++ends : ++ticks;
    if (ticks == 2 && !ended) std::ofstream("ticked");  // the command may end now
  }
  void ErrorLine(std::string_view line) override { lines.emplace_back(line); }
  int starts = 0, ticks = 0, ends = 0;
  std::vector<std::string> lines;
};

TEST(Interpreter, TheWatchSeesTheRunAndEveryStderrLine) {
  TempDir dir;
  // It runs until the watch was called twice; the last line has no line end.
  dir.Write("interp.sh",
            "#!/bin/sh\nprintf 'one\\r\\ntwo\\n' >&2\n"
            "while [ ! -e ticked ]; do sleep 0.01; done\nprintf 'three' >&2\n");
  chmod((dir.path() / "interp.sh").c_str(), 0755);
  setenv("COMSPEC", (dir.path() / "interp.sh").c_str(), 1);
  Recording watch;
  ArmRecovery([](int, int) { return RecoveryAction::Skip; });
  EXPECT_TRUE(Interpreter().Run("DIR", &watch));
  ArmRecovery({});
  unsetenv("COMSPEC");
  EXPECT_EQ(watch.starts, 1);
  EXPECT_EQ(watch.ends, 1);
  EXPECT_GE(watch.ticks, 2);
  EXPECT_EQ(watch.lines, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(Interpreter, RunIntoRemovesTheOldFileAndRefusesOneTheCommandDidNotWrite) {
  TempDir dir;
  dir.Write("victim", "keep\n");
  std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "OUT.TMP");
  // The command plants a link instead of writing the file.
  dir.Write("interp.sh", "#!/bin/sh\n[ -e OUT.TMP ] && exit 7\nln -s victim OUT.TMP\n");
  chmod((dir.path() / "interp.sh").c_str(), 0755);
  setenv("COMSPEC", (dir.path() / "interp.sh").c_str(), 1);
  std::vector<int> errors;
  ArmRecovery([&](int error, int) {
    errors.push_back(error);
    return RecoveryAction::Skip;
  });
  EXPECT_FALSE(Interpreter().RunInto("DIR", "OUT.TMP"));
  ArmRecovery({});
  unsetenv("COMSPEC");
  EXPECT_EQ(errors, std::vector<int>{75});
  EXPECT_EQ(dir.Read("victim"), "keep\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "OUT.TMP")))
      << "what a failed run left is removed";
}

}  // namespace
}  // namespace glimmon
