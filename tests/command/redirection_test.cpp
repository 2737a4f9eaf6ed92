// "> FILE" and ">> FILE" in a folder others may write to: never through a
// link, never into a FIFO, device or directory, and every failure of the
// output told by its exit status (3 not created, 4 full, 5 not written).
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/command/harness.h"

namespace glimmon::command::testing {
namespace {

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_ino;
}

TEST(Redirection, NeverWritesThroughALinkOrIntoAnythingButARegularFile) {
  TempDir cwd, elsewhere;
  WriteFile(elsewhere / "victim", "precious");
  MakeSymlink(elsewhere / "victim", cwd / "LINK.TMP");
  MakeSymlink(elsewhere / "not-yet", cwd / "DANGLING.TMP");
  MakeFifo(cwd / "FIFO.TMP");  // no reader: opening it for writing would block
  MakeDir(cwd / "DIR.TMP");
  for (const char* op : {">", ">>"}) {
    for (const char* name : {"LINK.TMP", "DANGLING.TMP", "FIFO.TMP", "DIR.TMP", "/dev/null"}) {
      const std::string line = std::string("VER ") + op + " " + name;
      Outcome run = RunProgram({"/C", line}, In(cwd.path()));
      EXPECT_EQ(run.status, 3) << line;
      EXPECT_EQ(run.out, "") << line;
      EXPECT_EQ(run.err, std::string("File creation error - ") + name + "\n") << line;
    }
  }
  EXPECT_EQ(ReadFile(elsewhere / "victim"), "precious");
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "not-yet"));
  struct stat st {};
  ASSERT_EQ(lstat((cwd / "LINK.TMP").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(Redirection, ReplacesARegularFileByAFreshOne) {
  TempDir cwd;
  const std::string ver = RunProgram({"/C", "VER"}).out;
  WriteFile(cwd / "OUT.TMP", "old text");
  // A second name of the old file (another user's, say) keeps what it held.
  ASSERT_EQ(link((cwd / "OUT.TMP").c_str(), (cwd / "other-name").c_str()), 0);
  const ino_t before = InodeOf(cwd / "OUT.TMP");
  Outcome run = RunProgram({"/C", "VER > OUT.TMP"}, In(cwd.path()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(cwd / "OUT.TMP"), ver);
  EXPECT_NE(InodeOf(cwd / "OUT.TMP"), before);
  EXPECT_EQ(ReadFile(cwd / "other-name"), "old text");
  // ">>" appends to the regular file in place.
  run = RunProgram({"/C", "VER >> OUT.TMP"}, In(cwd.path()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(cwd / "OUT.TMP"), ver + ver);
}

TEST(Redirection, ATargetThatCannotBeCreatedExits3WithItsBackslashes) {
  TempDir cwd, drive;
  RunOptions o = In(cwd.path());
  o.env.emplace_back("GLIMMON_DRIVE_Q", "");
  o.env.emplace_back("GLIMMON_DRIVE_X", drive.path());
  for (const std::string name : {"Q:\\x", "X:\\no-such-dir\\out.tmp"}) {
    Outcome run = RunProgram({"/C", "VER > " + name}, o);
    EXPECT_EQ(run.status, 3) << name;
    EXPECT_EQ(run.err, "File creation error - " + name + "\n");
  }
  // A folder the user may not write to.
  ASSERT_EQ(chmod(drive.path().c_str(), 0555), 0);
  RunOptions nobody = In(drive.path());
  nobody.as_nobody = true;
  Outcome run = RunProgram({"/C", "VER > OUT.TMP"}, nobody);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "File creation error - OUT.TMP\n");
}

TEST(Redirection, AFullDeviceExits4AndAFailedWriteExits5) {
  TempDir drive;
  MakeFile(drive / "a.txt", 10);
  for (const std::string line : {"VER", "DIR X:\\*.* /S"}) {
    RunOptions full;
    full.stdout_file = "/dev/full";
    Outcome run = RunLine(line, drive.path(), full);
    EXPECT_EQ(run.status, 4) << line;
    EXPECT_EQ(run.err, "Write failure: No space left on device\n") << line;
    // Standard output open for reading only: any other write failure.
    RunOptions read_only;
    read_only.stdout_file = "/dev/null";
    read_only.stdout_flags = O_RDONLY;
    run = RunLine(line, drive.path(), read_only);
    EXPECT_EQ(run.status, 5) << line;
    EXPECT_EQ(run.err, "Write failure: Bad file descriptor\n") << line;
  }
}

// A listing redirected into a file system that fills up: whether its
// blocks are one directory's or many, what fit is the listing's start,
// with no gap and nothing twice. The tiny file system is mounted in a
// mount namespace of this test process alone.
TEST(Redirection, AListingIntoAFullFileSystemExits4AndKeepsItsStart) {
  if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
  struct Case {
    const char* name;
    void (*fill)(const TempDir& drive);
  } cases[] = {
      {"one directory of 1000 files",
       [](const TempDir& drive) {
         for (int i = 0; i < 1000; ++i) MakeFile(drive / ("file" + std::to_string(i) + ".txt"), 1);
       }},
      {"400 small directories",
       [](const TempDir& drive) {
         for (int i = 0; i < 400; ++i) {
           MakeDir(drive / ("d" + std::to_string(i)));
           MakeFile(drive / ("d" + std::to_string(i) + "/f.txt"), static_cast<uint64_t>(i));
         }
       }},
  };
  for (const Case& c : cases) {
    TempDir drive, tiny;
    ASSERT_EQ(mount("tmpfs", tiny.path().c_str(), "tmpfs", 0, "size=16k"), 0) << std::strerror(errno);
    c.fill(drive);
    Outcome whole = RunLine("DIR X:\\ /S", drive.path());
    ASSERT_EQ(whole.status, 0) << c.name;
    Outcome run = RunLine("DIR X:\\ /S > " + (tiny / "GLIMMON.TMP"), drive.path());
    EXPECT_EQ(run.status, 4) << c.name;
    EXPECT_EQ(run.err, "Write failure: No space left on device\n") << c.name;
    const std::string kept = ReadFile(tiny / "GLIMMON.TMP");
    EXPECT_GT(kept.size(), 8000u) << c.name;
    EXPECT_LT(kept.size(), whole.out.size()) << c.name;
    EXPECT_EQ(kept, whole.out.substr(0, kept.size())) << c.name;
    umount2(tiny.path().c_str(), MNT_DETACH);
  }
}

}  // namespace
}  // namespace glimmon::command::testing
