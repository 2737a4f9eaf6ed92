// A run without a terminal that cannot finish says so: one line on standard
// error naming what failed, and an exit status that is not 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/batch/batch_harness.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"
#include "tests/support/tiny_fs.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

struct Folders {
  TempDir dir;
  fs::path drive = dir.path() / "drive", work = dir.path() / "work";
  Folders() {
    MakeFile(drive / "a" / "f", 100);
    fs::create_directories(work);
    // Runs as nobody must reach the tree and write in the work folder.
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(work, fs::perms(0777));
  }
};

// A stand-in interpreter: a shell script of one line.
std::string Script(const fs::path& path, const std::string& line) {
  std::ofstream(path) << "#!/bin/sh\n" << line << "\n";
  fs::permissions(path, fs::perms(0755));
  return path.string();
}

TEST(BatchFailures, EachIsOneLineAndAStatusThatIsNotZero) {
  Folders f;
  fs::create_directories(f.dir.path() / "locked");
  fs::permissions(f.dir.path() / "locked", fs::perms(0));
  fs::create_directories(f.dir.path() / "readonly");
  fs::permissions(f.dir.path() / "readonly", fs::perms(0555));
  const std::string full = Script(f.dir.path() / "full", "exit 4"), silent = Script(f.dir.path() / "silent", "exit 0");
  const std::string drive = f.drive.string(), locked = (f.dir.path() / "locked").string(),
                    readonly_out = (f.dir.path() / "readonly" / "out.txt").string();
  struct Case {
    std::vector<std::string> args;
    bool as_nobody;
    std::string line;  // the whole of standard error
    std::vector<std::pair<std::string, std::string>> env = {};
  };
  // --changes lists as --report does, once its earlier report is read.
  ASSERT_EQ(RunGlimmon({"--report", "-o", "old.txt", drive}, BatchOptions(f.work)).status, 0);
  fs::permissions(f.work / "old.txt", fs::perms(0644));
  const std::string old = (f.work / "old.txt").string();
  const Case cases[] = {
      {{"--report", locked}, true, "glimmon: cannot read directory " + locked + ": Permission denied\n"},
      {{"--largest", "3", locked}, true, "glimmon: cannot read directory " + locked + ": Permission denied\n"},
      {{"--changes", old, locked}, true, "glimmon: cannot read directory " + locked + ": Permission denied\n"},
      {{"--report", drive + "/none"}, false,
       "glimmon: cannot read directory " + drive + "/none: No such file or directory\n"},
      {{"--changes", old, drive + "/none"}, false,
       "glimmon: cannot read directory " + drive + "/none: No such file or directory\n"},
      {{"--changes", old}, false, "glimmon: the interpreter wrote no listing of drive C:\n", {{"GLIMMON_DRIVE_C", ""}}},
      {{"--report", "-o", readonly_out, drive}, true, "glimmon: cannot create " + readonly_out + ": Permission denied\n"},
      {{"--report", "-o", "/dev/full", drive}, false, "glimmon: cannot write /dev/full: No space left on device\n"},
      {{"--report", "--utf8", "-o", "/dev/full", drive}, false,
       "glimmon: cannot write /dev/full: No space left on device\n"},
      // Drive C: unmapped: the interpreter lists nothing.
      {{"--report"}, false, "glimmon: the interpreter wrote no listing of drive C:\n", {{"GLIMMON_DRIVE_C", ""}}},
      {{"--largest", "2"}, false, "glimmon: the interpreter wrote no listing of drive C:\n", {{"GLIMMON_DRIVE_C", ""}}},
      {{"--report", drive}, false,
       "glimmon: cannot start /nowhere/command: No such file or directory (listing " + drive + ")\n",
       {{"COMSPEC", "/nowhere/command"}}},
      // Interpreters that fail as glimmon-command reports it, or write nothing.
      {{"--report", drive}, false, "glimmon: " + full + ": no room for its output: the device is full or a size limit reached (listing " + drive + ")\n",
       {{"COMSPEC", full}}},
      {{"--largest", "1", drive}, false, "glimmon: the interpreter wrote no listing of " + drive + "\n",
       {{"COMSPEC", silent}}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    BatchOptions options(f.work);
    options.AsNobody(c.as_nobody).env = c.env;
    BatchOutcome run = RunGlimmon(c.args, options);
    EXPECT_EQ(run.status, 1) << line;
    EXPECT_EQ(run.err, c.line) << line;
    EXPECT_EQ(run.out, "") << line;
    EXPECT_FALSE(fs::exists(f.work / "GLIMMON.TXT")) << line << ": no report in the current folder";
  }
}

// A failure in the current folder names it: by its path, or as gone when
// it was removed while the shell stood in it. A PATH of its own still lists.
TEST(BatchFailures, TheCurrentFolderIsNamed) {
  Folders f;
  const fs::path readonly = f.dir.path() / "readonly", removed = f.dir.path() / "removed";
  fs::create_directories(readonly);
  fs::permissions(readonly, fs::perms(0555));
  const std::string drive = f.drive.string(), gone = "the current folder, which no longer exists";
  struct Case {
    std::vector<std::string> args;
    bool in_removed;  // else as nobody in the read-only folder
    int status;
    std::string err, out;
  } const cases[] = {
      {{"--report", drive}, false, 1,
       "glimmon: cannot create GLIMMON.TXT: Permission denied (in " + fs::canonical(readonly).string() + ")\n", ""},
      {{"--report", "-o", "tree.txt", drive}, false, 1,
       "glimmon: cannot create tree.txt: Permission denied (in " + fs::canonical(readonly).string() + ")\n", ""},
      {{"--largest", "1", "."}, true, 1, "glimmon: cannot list . in " + gone + "\n", ""},
      {{"--report", drive}, true, 1,
       "glimmon: cannot create GLIMMON.TXT: No such file or directory (in " + gone + ")\n", ""},
      {{"--largest", "1", drive}, true, 0, "", "100  1  " + drive + "/a\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    fs::create_directories(removed);
    BatchOptions options(c.in_removed ? removed : readonly);
    options.AsNobody(!c.in_removed).RemovedFolder(c.in_removed);
    BatchOutcome run = RunGlimmon(c.args, options);
    EXPECT_EQ(run.status, c.status) << line;
    EXPECT_EQ(run.err, c.err) << line;
    EXPECT_EQ(run.out, c.out) << line;
  }
}

// A full standard output is a failure too.
TEST(BatchFailures, AFullStandardOutput) {
  Folders f;
  ASSERT_EQ(RunGlimmon({"--report", "-o", "old.txt", f.drive.string()}, BatchOptions(f.work)).status, 0);
  const std::vector<std::string> cases[] = {{"--report", "-o", "-"}, {"--largest", "5"}, {"--changes", "old.txt"}};
  for (std::vector<std::string> args : cases) {
    args.push_back(f.drive.string());
    BatchOutcome run = RunGlimmon(args, BatchOptions(f.work).Stdout("/dev/full"));
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_EQ(run.err, "glimmon: cannot write standard output: No space left on device\n") << args[0];
  }
}

// Directories that cannot be read are named, each on a line of its own
// with its path below PATH, and make the status 1; the report and the
// ranking are still written, the directories in them as empty.
TEST(BatchFailures, UnreadableDirectoriesAreNamedAndTheRestWritten) {
  Folders f;
  fs::create_directories(f.drive / "a" / "secret");
  fs::create_directories(f.drive / "caf\u00e9" / "locked");
  fs::permissions(f.drive, fs::perms(0755));
  fs::permissions(f.drive / "a" / "secret", fs::perms(0));
  fs::permissions(f.drive / "caf\u00e9" / "locked", fs::perms(0));
  const std::string drive = f.drive.string();
  const std::vector<std::string> lines = {
      "glimmon: cannot read directory " + drive + "/a/secret: Permission denied",
      "glimmon: cannot read directory " + drive + "/caf\u00e9/locked: Permission denied"};
  auto sorted = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
  };
  BatchOutcome report = RunGlimmon({"--report", drive}, BatchOptions(f.work).AsNobody());
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(sorted(report.err), lines);
  EXPECT_NE(ReadFile(f.work / "GLIMMON.TXT").find("secret"), std::string::npos);
  BatchOutcome largest = RunGlimmon({"--largest", "1", drive}, BatchOptions(f.work).AsNobody());
  EXPECT_EQ(largest.status, 1);
  EXPECT_EQ(sorted(largest.err), lines);
  EXPECT_EQ(largest.out, "100  1  " + drive + "/a\n");
  // The changes are still told, the unreadable directories as empty.
  fs::copy_file(f.work / "GLIMMON.TXT", f.work / "old.txt");
  MakeFile(f.drive / "a" / "g", 5);
  BatchOutcome changes = RunGlimmon({"--changes", "old.txt", drive}, BatchOptions(f.work).AsNobody());
  EXPECT_EQ(changes.status, 1);
  EXPECT_EQ(sorted(changes.err), lines);
  EXPECT_EQ(changes.out, "+5  +1  " + drive + "/a\nTotals:  +5  +1\n");
}

// A report that does not fit where it goes is not written at all: the old
// one stays whole, and no part or temporary file is left beside it.
TEST(BatchFailures, AFullFileSystemKeepsTheOldReport) {
  Folders f;
  TinyFileSystem tiny(f.dir.path() / "tiny", "16k");
  if (!tiny.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // A report of some 30 KiB.
  for (int i = 0; i < 500; ++i) fs::create_directories(f.drive / "many" / ("folder" + std::to_string(i)));
  const fs::path tiny_dir = f.dir.path() / "tiny";
  std::ofstream(tiny_dir / "GLIMMON.TXT") << "old report";
  struct Case {
    std::vector<std::string> args;
    fs::path cwd;
    std::string line;
  };
  const Case cases[] = {
      {{"--report", f.drive.string()}, tiny_dir,
       "glimmon: cannot write GLIMMON.TXT: No space left on device (in " + fs::canonical(tiny_dir).string() + ")\n"},
      {{"--report", "--utf8", "-o", (tiny_dir / "GLIMMON.TXT").string(), f.drive.string()}, f.work,
       "glimmon: cannot write " + (tiny_dir / "GLIMMON.TXT").string() + ": No space left on device\n"},
  };
  for (const Case& c : cases) {
    BatchOutcome run = RunGlimmon(c.args, BatchOptions(c.cwd));
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_EQ(run.err, c.line) << c.args[1];
    EXPECT_EQ(ReadFile(tiny_dir / "GLIMMON.TXT"), "old report") << c.args[1];
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(tiny_dir)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"GLIMMON.TXT"}) << c.args[1];
  }
}

// GLIMMON.TXT is written here by the interactive run's own rules: never
// through a link, never into a FIFO or device planted under its name.
TEST(BatchFailures, APlantedReportNameIsLeftAlone) {
  Folders f;
  const fs::path report = f.work / "GLIMMON.TXT", victim = f.dir.path() / "victim";
  std::ofstream(victim) << "keep me";
  struct Plant {
    const char* what;
    std::function<void()> make;
  };
  const Plant plants[] = {
      {"a link to a file", [&] { fs::create_symlink(victim, report); }},
      {"a dangling link", [&] { fs::create_symlink(f.dir.path() / "nowhere", report); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(report.c_str(), 0644), 0); }},
      {"a link to /dev/null", [&] { fs::create_symlink("/dev/null", report); }},
  };
  for (const Plant& plant : plants) {
    fs::remove(report);
    plant.make();
    BatchOutcome run = RunGlimmon({"--report", f.drive.string()}, BatchOptions(f.work));
    EXPECT_EQ(run.status, 1) << plant.what;
    EXPECT_TRUE(run.err.starts_with("glimmon: cannot create GLIMMON.TXT: ")) << plant.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << plant.what << ": " << run.err;
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(report))) << plant.what << ": replaced";
  }
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_FALSE(fs::exists(f.dir.path() / "nowhere"));
}

// A reader that stops early ends the run as it ends any filter, and the
// private folder (with the report in it) goes too. The report is larger
// than a pipe holds, so the run is still writing when the reader goes.
TEST(BatchFailures, AReaderThatGoesAwayLeavesNothing) {
  Folders f;
  for (int i = 0; i < 1500; ++i) fs::create_directories(f.drive / "many" / ("folder" + std::to_string(i)));
  fs::path tmp = f.dir.path() / "tmp";
  fs::create_directories(tmp);
  const std::string line = "'" + std::string(GLIMMON_BINARY) + "' --report -o - '" + f.drive.string() +
                           "' | head -c 1 >/dev/null; echo \"${PIPESTATUS[0]}\" > status";
  BatchOutcome run = RunWithoutTerminal("/bin/bash", {"-c", line}, [&] {
    PipeOptions o;
    o.cwd = f.work.string();
    o.env = {{"TMPDIR", tmp.string()}};
    o.unset = {"COMSPEC", "GLIMMON_DRIVE_C"};
    return o;
  }());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(f.work / "status"), std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_TRUE(fs::is_empty(tmp));
}

// A run ended by a signal while its listing runs takes the interpreter and
// its private folder with it, and writes no report.
TEST(BatchFailures, ASignalEndsTheListingAndLeavesNothing) {
  Folders f;
  fs::path tmp = f.dir.path() / "tmp", pid_file = f.dir.path() / "pid";
  fs::create_directories(tmp);
  const std::string script =
      Script(f.dir.path() / "slow", "echo $$ > \"$PID_FILE.part\" && mv \"$PID_FILE.part\" \"$PID_FILE\" && exec sleep 60");
  PtyOptions o;
  o.args = {"--report", f.drive.string()};
  o.cwd = f.work.string();
  o.env = {{"COMSPEC", script}, {"TMPDIR", tmp.string()}, {"PID_FILE", pid_file.string()}};
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitUntil([&] { return fs::exists(pid_file); })) << p.Dump();
  pid_t child = std::stoi(ReadFile(pid_file));
  EXPECT_TRUE(fs::exists(tmp) && !fs::is_empty(tmp)) << "the private folder is there while it lists";
  p.Signal(SIGTERM);
  EXPECT_EQ(p.WaitForExit(), 128 + SIGTERM) << p.Dump();
  EXPECT_TRUE(p.WaitUntil([&] { return ::kill(child, 0) != 0; })) << "the interpreter outlived the run";
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_FALSE(fs::exists(f.work / "GLIMMON.TXT"));
}

}  // namespace
}  // namespace glimmon::testing
