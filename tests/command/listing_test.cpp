// The recursive listing as GLIMMON asks for it, on real trees: the exact
// bytes of a small fixture, unreadable directories and file system borders.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/command/harness.h"

namespace glimmon::command::testing {
namespace {

const std::string kListAll = "DIR X:\\*.* /-p /-w /a /-o /s /-b /-l";

// Root: a hidden file, a long name, an empty directory, a FIFO, a symbolic
// link to a directory, a plain file, and a subdirectory two levels deep.
void BuildSmallTree(const TempDir& t) {
  MakeFile(t / ".hidden", 3);
  MakeFile(t / "Big File Name.data", 100);
  MakeDir(t / "empty");
  MakeFifo(t / "fifo");
  MakeSymlink("sub", t / "link-to-sub");
  MakeFile(t / "readme.txt", 12);
  MakeDir(t / "sub");
  MakeFile(t / "sub/a.c", 1);
  MakeDir(t / "sub/deeper");
  MakeFile(t / "sub/deeper/z.bin", 2000);
  SetTime(t / ".hidden", Utc("2020-01-02 03:04"));
  SetTime(t / "Big File Name.data", Utc("2021-06-30 12:00"));
  SetTime(t / "fifo", Utc("2018-07-08 23:59"));
  SetTime(t / "link-to-sub", Utc("2017-01-01 09:30"));
  SetTime(t / "readme.txt", Utc("1999-12-31 13:01"));
  SetTime(t / "sub/a.c", Utc("2010-10-10 10:10"));
  SetTime(t / "sub/deeper/z.bin", Utc("2008-08-08 08:08"));
  // Directories last: filling them moves their times.
  SetTime(t / "sub/deeper", Utc("2023-03-03 15:15"));
  SetTime(t / "sub", Utc("2022-02-02 02:02"));
  SetTime(t / "empty", Utc("2019-05-05 00:00"));
  SetTime(t.path(), Utc("2024-04-04 04:04"));
}

// The fixture is kept with LF line ends for reading; the listing has CR LF.
std::string Expected(const std::string& name) {
  std::string text = ReadFile(std::string(GLIMMON_SOURCE_DIR) + "/tests/command/fixtures/" + name);
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  return crlf;
}

TEST(CommandListing, SmallTreeIsExactlyTheFixture) {
  TempDir t;
  BuildSmallTree(t);
  Outcome run = RunLine(kListAll, t.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The serial number and the free space belong to the machine, the label
  // to the folder drive X: is mapped to; the rest is fixed.
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"( Volume in drive X is .+)"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"( Volume Serial Number is [0-9A-F]{4}-[0-9A-F]{4})"))) << lines[1];
  EXPECT_EQ(lines[2], "");
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"( {18}[ 0-9]{9}[0-9]+ bytes free)"))) << lines.back();
  size_t body_start = lines[0].size() + lines[1].size() + 6;
  size_t body_end = run.out.size() - lines.back().size() - 2;
  EXPECT_EQ(run.out.substr(body_start, body_end - body_start), Expected("small_tree.txt"));
}

TEST(CommandListing, ParallelAndSingleThreadedWalksAgree) {
  TempDir t;
  BuildSmallTree(t);
  // A wider tree, so that several workers have directories to take.
  for (int i = 0; i < 40; ++i) {
    std::string d = t / ("d" + std::to_string(i));
    MakeDir(d);
    for (int j = 0; j < i % 7; ++j) {
      MakeDir(d + "/s" + std::to_string(j));
      MakeFile(d + "/s" + std::to_string(j) + "/f", static_cast<uint64_t>(i * j));
    }
  }
  Outcome one = RunLine(kListAll, t.path(), WithEnv("GLIMMON_COMMAND_THREADS", "1"));
  Outcome many = RunLine(kListAll, t.path(), WithEnv("GLIMMON_COMMAND_THREADS", "8"));
  ASSERT_EQ(one.status, 0);
  ASSERT_EQ(many.status, 0);
  // Only the free space may differ between two runs.
  auto body = [](const std::string& s) { return s.substr(0, s.rfind("\r\n", s.size() - 3)); };
  EXPECT_EQ(body(one.out), body(many.out));
}

// Blocks of a line each, by the thousand: every line once and in order,
// with one thread or many.
TEST(CommandListing, ManyTinyBlocksAreWrittenWholeAndInOrder) {
  TempDir t;
  std::vector<std::string> expected;
  for (int i = 0; i < 1500; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "d%04d", i);
    MakeDir(t / name);
    MakeFile(t / name + "/f", 1);
    expected.push_back(std::string("X:\\") + name);
  }
  for (int i = 0; i < 1500; ++i) expected.push_back(expected[static_cast<size_t>(i)] + "\\f");
  for (const char* threads : {"1", "8"}) {
    Outcome run = RunLine("DIR X:\\ /S /B", t.path(), WithEnv("GLIMMON_COMMAND_THREADS", threads));
    ASSERT_EQ(run.status, 0) << threads << ": " << run.err;
    EXPECT_EQ(Lines(run.out), expected) << threads;
  }
}

// A file with several names counts its bytes once, at its first name in
// the listing's order, as du does; every name still counts as a file and
// shows its size.
TEST(CommandListing, HardLinksCountTheirBytesOnceAtTheFirstName) {
  TempDir t;
  MakeDir(t / "a");
  MakeDir(t / "b");
  MakeDir(t / "c");
  MakeFile(t / "a/x.dat", 1000);
  ASSERT_EQ(link((t / "a/x.dat").c_str(), (t / "a/y.dat").c_str()), 0);  // same directory, later
  ASSERT_EQ(link((t / "a/x.dat").c_str(), (t / "c/z.dat").c_str()), 0);  // a later directory
  MakeFile(t / "b/plain.txt", 7);
  // Many directories before the links, so that workers list ahead of the writer.
  for (int i = 0; i < 30; ++i) MakeFile(t / ("b/f" + std::to_string(i)), 1);
  for (const char* threads : {"1", "8"}) {
    Outcome run = RunLine("DIR X:\\ /S", t.path(), WithEnv("GLIMMON_COMMAND_THREADS", threads));
    ASSERT_EQ(run.status, 0) << run.err;
    Parsed p = ParseListing(run.out);
    ASSERT_EQ(p.dirs.size(), 4u) << run.out;
    EXPECT_EQ(p.dirs[1].header, "X:\\a");
    EXPECT_EQ(p.dirs[1].files, 2u);
    EXPECT_EQ(p.dirs[1].bytes, "1000") << threads;
    EXPECT_EQ(p.dirs[2].bytes, "37");
    EXPECT_EQ(p.dirs[3].header, "X:\\c");
    EXPECT_EQ(p.dirs[3].files, 1u);
    EXPECT_EQ(p.dirs[3].summary_files, 1u);
    EXPECT_EQ(p.dirs[3].bytes, "0") << threads;
    EXPECT_EQ(p.total_files, 34u);
    EXPECT_EQ(p.total_bytes, "1037");
    EXPECT_NE(run.out.find("\r\nZ        DAT      1000 "), std::string::npos) << run.out;
  }
}

TEST(CommandListing, UnreadableDirectoriesKeepHeaderAndZeroSummary) {
  TempDir t;
  MakeDir(t / "a-closed");
  MakeFile(t / "a-closed/secret", 5);
  MakeDir(t / "b-unsearchable");  // may be read, not searched: no stat works
  MakeFile(t / "b-unsearchable/hidden-size", 7);
  MakeDir(t / "c-open");
  MakeFile(t / "c-open/visible", 9);
  chmod((t / "a-closed").c_str(), 0);
  chmod((t / "b-unsearchable").c_str(), 0444);
  if (geteuid() != 0 && access((t / "a-closed").c_str(), R_OK) == 0) GTEST_SKIP() << "permissions not enforced here";

  Outcome run = RunLine(kListAll, t.path(), AsNobody());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(" Directory of X:\\a-closed\r\n"
                         "\r\n"
                         "        0 file(s)          0 bytes\r\n"
                         "\r\n"
                         " Directory of X:\\b-unsearchable\r\n"
                         "\r\n"
                         "        0 file(s)          0 bytes\r\n"
                         "\r\n"
                         " Directory of X:\\c-open\r\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("        1 file(s)          9 bytes\r\n"), std::string::npos);
  // One line on stderr for each, naming the directory.
  std::vector<std::string> err;
  for (size_t s = 0, e; (e = run.err.find('\n', s)) != std::string::npos; s = e + 1)
    err.push_back(run.err.substr(s, e - s));
  // As the main program counts them: lines that begin "Cannot read directory ".
  EXPECT_EQ(err, (std::vector<std::string>{"Cannot read directory X:\\a-closed: Permission denied",
                                           "Cannot read directory X:\\b-unsearchable: Permission denied"}));
  Parsed p = ParseListing(run.out);
  EXPECT_EQ(p.total_files, 1u);
  EXPECT_EQ(p.total_bytes, "9");
}

TEST(CommandListing, MountPointsAreListedButNotEntered) {
  // /dev/pts and /dev/shm are file systems of their own below /dev.
  struct stat dev, pts;
  if (stat("/dev", &dev) != 0 || stat("/dev/pts", &pts) != 0 || dev.st_dev == pts.st_dev)
    GTEST_SKIP() << "/dev/pts is not a mount point here";
  Outcome run = RunLine("DIR X:\\*.* /a /s", "/dev");
  ASSERT_NE(run.out.find("\r\nPTS          <DIR>     "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Directory of X:\\pts"), std::string::npos);
  Parsed p = ParseListing(run.out);
  ASSERT_FALSE(p.dirs.empty());
  EXPECT_EQ(p.dirs[0].header, "X:\\");
}

}  // namespace
}  // namespace glimmon::command::testing

namespace glimmon::command::testing {
namespace {

// A drive whose root may be searched but not read still exists: the probe
// and the listing show its header, and a path below it still lists.
TEST(CommandListing, ADriveWhoseRootCannotBeReadIsStillADrive) {
  TempDir t;
  MakeDir(t / "inside");
  MakeFile(t / "inside/file", 3);
  chmod(t.path().c_str(), 0711);
  if (geteuid() != 0 && access(t.path().c_str(), R_OK) == 0) GTEST_SKIP() << "permissions not enforced here";

  Outcome probe = RunLine("DIR X:ZQV.XX", t.path(), AsNobody());
  EXPECT_NE(probe.out.find(" Volume in drive X "), std::string::npos) << probe.err;
  EXPECT_NE(probe.out.find(" Directory of X:\\\r\n"), std::string::npos) << probe.out;
  EXPECT_EQ(probe.err.find("Invalid drive specification"), std::string::npos) << probe.err;

  Outcome below = RunLine("DIR X:\\inside\\*.* /a", t.path(), AsNobody());
  EXPECT_EQ(below.status, 0) << below.err;
  EXPECT_NE(below.out.find("        1 file(s)          3 bytes\r\n"), std::string::npos) << below.out;
  chmod(t.path().c_str(), 0755);
}

}  // namespace
}  // namespace glimmon::command::testing
