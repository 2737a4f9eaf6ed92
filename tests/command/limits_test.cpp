// Trees at the edges: sums past 2^64 bytes, few descriptors, names by the
// hundred thousand. Every entry is counted and every digit kept.
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/command/harness.h"
#include "tests/support/sanitizers.h"

namespace glimmon::command::testing {
namespace {

constexpr long kTmpfsMagic = 0x01021994;

bool OnTmpfs(const char* path) {
  struct statfs fs {};
  return statfs(path, &fs) == 0 && fs.f_type == kTmpfsMagic && access(path, W_OK) == 0;
}

// A folder on tmpfs, which takes sparse files of any size up to 2^63-1
// bytes: /dev/shm when it is tmpfs, else a tmpfs mounted in a mount
// namespace of this test process alone. Empty when neither is possible.
std::string TmpfsFolder() {
  if (OnTmpfs("/dev/shm")) {
    std::string tmpl = "/dev/shm/glimmon-command-test-XXXXXX";
    if (mkdtemp(tmpl.data())) return tmpl;
  }
  std::string tmpl = "/tmp/glimmon-command-tmpfs-XXXXXX";
  if (!mkdtemp(tmpl.data())) return {};
  if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", tmpl.c_str(), "tmpfs", 0, "size=1m") != 0) {
    rmdir(tmpl.c_str());
    return {};
  }
  return tmpl;
}

TEST(CommandLimits, ByteSumsPast2To64KeepEveryDigit) {
  const std::string root = TmpfsFolder();
  if (root.empty()) GTEST_SKIP() << "no tmpfs to hold files of 2^63-1 bytes";
  constexpr uint64_t kHuge = 9223372036854775807ULL;  // 2^63-1, the largest file size
  MakeDir(root + "/sub");
  MakeFile(root + "/sub/a.img", kHuge);
  MakeFile(root + "/sub/b.img", kHuge);
  MakeFile(root + "/sub/c.img", kHuge);
  MakeFile(root + "/small", 5);
  Outcome run = RunLine("DIR X:\\ /S", root);
  std::filesystem::remove_all(root);
  ASSERT_EQ(run.status, 0) << run.err;
  // 3 x (2^63-1) = 27,670,116,110,564,327,421; wrapped it was 9,223,372,036,854,775,805.
  EXPECT_NE(run.out.find("        3 file(s) 27670116110564327421 bytes\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("     Total files listed:\r\n        4 file(s) 27670116110564327426 bytes\r\n"),
            std::string::npos)
      << run.out;
}

size_t Headers(const std::string& listing) {
  size_t n = 0;
  for (size_t at = 0; (at = listing.find("\r\n Directory of ", at)) != std::string::npos; ++at) ++n;
  return n;
}

// What changes between two runs on a busy machine.
std::string WithoutFreeLine(std::string listing) {
  size_t at = listing.rfind(" bytes free");
  return at == std::string::npos ? listing : listing.substr(0, listing.rfind("\r\n", at));
}

// 11,111 directories ten wide and four deep, and a chain 80 deep: under a
// limit of 32, 12 or 6 descriptors every one is listed, as without one.
TEST(CommandLimits, FewDescriptorsStillListEveryDirectory) {
  TempDir t(OnTmpfs("/dev/shm") ? "/dev/shm" : "");  // made and removed in a fraction of the time
  std::vector<std::string> level{t.path()};
  for (int depth = 0; depth < 4; ++depth) {
    std::vector<std::string> next;
    for (const std::string& dir : level)
      for (int i = 0; i < 10; ++i) {
        next.push_back(dir + "/" + std::to_string(i));
        MakeDir(next.back());
      }
    level.swap(next);
  }
  std::string chain = t / "deep";
  for (int i = 0; i < 80; ++i) {
    MakeDir(chain);
    chain += "/d";
  }
  MakeFile(chain.substr(0, chain.size() - 2) + "/bottom.txt", 7);
  Outcome free_run = RunLine("DIR X:\\ /S", t.path());
  ASSERT_EQ(free_run.status, 0) << free_run.err;
  ASSERT_EQ(Headers(free_run.out), 1u + 11110 + 80);
  for (int limit : {32, 12, 6}) {
    if (glimmon::testing::kSanitized && limit < glimmon::testing::kSanitizerFdRoom) continue;
    RunOptions few;
    few.fd_limit = limit;
    Outcome run = RunLine("DIR X:\\ /S", t.path(), few);
    EXPECT_EQ(run.status, 0) << limit;
    EXPECT_EQ(run.err, "") << limit;
    EXPECT_EQ(Headers(run.out), 1u + 11110 + 80) << limit;
    EXPECT_EQ(WithoutFreeLine(run.out), WithoutFreeLine(free_run.out)) << limit;
  }
}

// Below six descriptors (standard input, output and error, and three to
// walk with) no listing can be had: one line names the limit, the status
// says so, and no directory is passed off as unreadable. At three the
// system's loader cannot even start the program.
TEST(CommandLimits, TooFewDescriptorsAreNamedInOneLine) {
  TempDir t;
  for (const char* d : {"a", "a/b", "a/b/c"}) MakeDir(t / d);
  MakeFile(t / "a/b/c/file", 1);
  struct Case {
    int limit, status;
    std::string err;
  } const cases[] = {
      {3, 127, ""},
      {4, 6, "The limit of open files, 4, is too low to list the drive\n"},
      {5, 6, "The limit of open files, 5, is too low to list the drive\n"},
  };
  for (const Case& c : cases) {
    if (glimmon::testing::kSanitized && c.limit < glimmon::testing::kSanitizerFdRoom) continue;
    RunOptions few;
    few.fd_limit = c.limit;
    for (const std::string line : {"DIR X:\\ /S", "DIR X:\\A\\B", "DIR X:\\*.* /-p /-w /a /-o /s /-b /-l > out.txt"}) {
      few.cwd = t.path();
      Outcome run = RunLine(line, t.path(), few);
      EXPECT_EQ(run.status, c.status) << c.limit << " " << line << run.err;
      if (!c.err.empty()) {
        EXPECT_EQ(run.err, c.err) << c.limit << " " << line;
      }
      EXPECT_EQ(run.err.find("Cannot read"), std::string::npos) << c.limit << " " << line;
      EXPECT_EQ(run.out.find("Directory of"), std::string::npos) << c.limit << " " << line;
    }
  }
}

// An ordinary user at the limit of processes gets no thread beside the
// one listing: the listing is whole all the same, as one thread makes it,
// also of a directory wide enough to be stat'ed by helpers.
TEST(CommandLimits, NoThreadToBeHadListsOnTheOneThereIs) {
  if (glimmon::testing::kSanitized) GTEST_SKIP() << "a sanitizer's runtime needs threads of its own";
  TempDir t(OnTmpfs("/dev/shm") ? "/dev/shm" : "");
  for (int i = 0; i < 50; ++i) MakeFile(t / ("d" + std::to_string(i)), 0), MakeDir(t / ("dir" + std::to_string(i)));
  MakeDir(t / "wide");
  for (int i = 0; i < 17000; ++i) MakeFile(t / ("wide/f" + std::to_string(i)), static_cast<uint64_t>(i % 100));
  ::chmod(t.path().c_str(), 0755);
  for (const std::string line : {"DIR X:\\ /S /A", "DIR X:\\ /S /O:N"}) {
    RunOptions one = AsNobody();
    one.env.emplace_back("GLIMMON_COMMAND_THREADS", "1");
    RunOptions none = AsNobody();
    none.process_limit = 1;
    Outcome single = RunLine(line, t.path(), one);
    Outcome starved = RunLine(line, t.path(), none);
    ASSERT_EQ(single.status, 0) << line << single.err;
    EXPECT_EQ(starved.status, 0) << line << starved.err;
    EXPECT_EQ(starved.err, "") << line;
    EXPECT_EQ(WithoutFreeLine(starved.out), WithoutFreeLine(single.out)) << line;
    EXPECT_NE(single.out.find("F16999"), std::string::npos) << line;
  }
}

// Past 16,384 entries a directory is looked at by several threads, and
// when all it holds is shown in name order, its entries are looked at and
// written a few thousand at a time, their names sorted tens of thousands
// at a time as they are read and merged. The listing is what one thread
// makes, and what the same directory sorted by name (/O:N: looked at whole
// before it is sorted) makes, for every kind of entry, names alike but for
// their case, and with a pattern that leaves entries out.
TEST(CommandLimits, AWideDirectoryListsAsWhenLookedAtOneByOne) {
  TempDir t(OnTmpfs("/dev/shm") ? "/dev/shm" : "");
  for (int i = 0; i < 40000; ++i) {
    std::string name = t / ((i % 5 == 1 ? "File number " : "f") + std::to_string(i) + (i % 3 ? ".txt" : ".dat"));
    if (i % 101 == 3) MakeFile(t / ("F" + std::to_string(i) + (i % 3 ? ".TXT" : ".DAT")), 1);
    if (i % 997 == 5) {
      MakeDir(name);
      MakeFile(name + "/inside", static_cast<uint64_t>(i));
    } else if (i % 1009 == 7) {
      ASSERT_EQ(link((t / "f2.txt").c_str(), name.c_str()), 0);
    } else if (i % 1013 == 9) {
      MakeSymlink("nowhere", name);
    } else {
      MakeFile(name, static_cast<uint64_t>(i % 4096));
    }
  }
  for (const std::string line : {"DIR X:\\ /S /A", "DIR X:\\ /S /A /W /L", "DIR X:\\ /S /A /B", "DIR X:\\*.TXT /S",
                                 "DIR X:\\ /S /B /O-S"}) {
    Outcome one = RunLine(line, t.path(), WithEnv("GLIMMON_COMMAND_THREADS", "1"));
    Outcome many = RunLine(line, t.path(), WithEnv("GLIMMON_COMMAND_THREADS", "8"));
    Outcome sorted = RunLine(line + " /O:N", t.path(), WithEnv("GLIMMON_COMMAND_THREADS", "8"));
    ASSERT_EQ(one.status, 0) << line << one.err;
    ASSERT_EQ(many.status, 0) << line << many.err;
    EXPECT_EQ(WithoutFreeLine(many.out), WithoutFreeLine(one.out)) << line;
    if (line.find("/O") == std::string::npos) {
      EXPECT_EQ(WithoutFreeLine(sorted.out), WithoutFreeLine(one.out)) << line;
    }
    EXPECT_NE(one.out.find("39998"), std::string::npos) << line;  // among the last names made
  }
}

}  // namespace
}  // namespace glimmon::command::testing
