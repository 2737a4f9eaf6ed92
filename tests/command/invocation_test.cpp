// How the program is called: /C, the command word, redirection, VER, the
// drive probe, switches and the errors, all through the real binary.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/command/harness.h"

namespace glimmon::command::testing {
namespace {

// Runs the real binary with whole command lines and checks the exit status, standard output and
// standard error that come back in an Outcome. RunLine lists a temporary folder as drive X, and
// redirected output is read back from the working directory, a second folder. Status 2 with the
// usage text answers a call that is itself wrong, status 1 with a one-line message a command that
// fails. The fixture further down builds a small tree anew for each of its tests.
TEST(CommandInvocation, WithoutSlashCPrintsUsageAndExits2) {
  for (const auto& args : {std::vector<std::string>{}, {"DIR"}, {"/K", "VER"}}) {
    Outcome run = RunProgram(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage"), std::string::npos);
  }
}

TEST(CommandInvocation, HelpAndVersionGoToStdoutAndExit0) {
  Outcome help = RunProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: glimmon-command /C", 0), 0u) << help.out;
  for (const char* word : {"DIR", "VER", "GLIMMON_DRIVE_", "GLIMMON_COMMAND_THREADS", "Exit status"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  Outcome version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out.rfind("glimmon-command ", 0), 0u);
  EXPECT_EQ(version.out.back(), '\n');
  Outcome unknown = RunProgram({"--frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err.rfind("Usage: glimmon-command /C", 0), 0u) << unknown.err;
}

TEST(CommandInvocation, UnknownCommandIsABadCommand) {
  Outcome run = RunProgram({"/C", "FORMAT C:"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Bad command or file name\n");
}

TEST(CommandInvocation, VerAnswersWithTheDosLevel) {
  for (const char* word : {"VER", "ver", "Ver"}) {
    Outcome run = RunProgram({"/C", word});
    ASSERT_EQ(run.status, 0) << word;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "");
    // As the main program reads it: the number right after "Version".
    size_t at = lines[1].find("Version");
    ASSERT_NE(at, std::string::npos);
    // The 7 skips the word "Version" and strtod skips the space: " 6.22" gives 6.22, while text
    // without a number gives 0 and fails.
    EXPECT_GE(std::strtod(lines[1].c_str() + at + 7, nullptr), 5.0) << lines[1];
    EXPECT_NE(lines[1].find("Version 6.22"), std::string::npos);
  }
}

TEST(CommandInvocation, RedirectionCreatesEmptiesOrAppends) {
  TempDir cwd;
  const std::string ver = RunProgram({"/C", "VER"}).out;
  WriteFile(cwd / "OUT.TMP", "left over from an earlier run, longer than the new text ........");
  Outcome run = RunProgram({"/C", "VER > OUT.TMP"}, In(cwd.path()));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(cwd / "OUT.TMP"), ver);
  RunProgram({"/C", "VER >>OUT.TMP"}, In(cwd.path()));
  EXPECT_EQ(ReadFile(cwd / "OUT.TMP"), ver + ver);
  // The file holds two copies by now, so a write that did not empty it first would leave the
  // second one behind.
  RunProgram({"/C", "ver>OUT.TMP"}, In(cwd.path()));
  EXPECT_EQ(ReadFile(cwd / "OUT.TMP"), ver);
}

TEST(CommandInvocation, ErrorsGoToStderrAndNeverIntoTheFile) {
  TempDir drive, cwd;
  struct Case {
    std::string line, err;
  };
  const Case cases[] = {
      {"DIR X:\\ /Z > OUT.TMP", "Invalid switch - /Z\n"},
      {"FOO > OUT.TMP", "Bad command or file name\n"},
      {"DIR Q:ZQV.XX > OUT.TMP", "Invalid drive specification\n"},
  };
  for (const Case& c : cases) {
    // Refilled each round, so that the empty file at the end can only come from this run.
    WriteFile(cwd / "OUT.TMP", "old");
    RunOptions o = In(cwd.path());
    o.env.emplace_back("GLIMMON_DRIVE_Q", "");
    Outcome run = RunLine(c.line, drive.path(), o);
    EXPECT_EQ(run.status, 1) << c.line;
    EXPECT_EQ(run.out, "") << c.line;
    EXPECT_EQ(run.err, c.err) << c.line;
    EXPECT_EQ(ReadFile(cwd / "OUT.TMP"), "") << c.line;  // emptied before the command ran
  }
}

// The probe asks for a file that is not there: the answer is status 1, yet the five header lines
// reach the file and show that the drive exists. A missing drive leaves the file empty.
TEST(CommandInvocation, DriveProbeOfAnExistingDrive) {
  TempDir drive, cwd;
  MakeFile(drive / "other.xx", 1);
  Outcome run = RunLine("DIR X:ZQV.XX > GLIMMON.TMP", drive.path(), In(cwd.path()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "File not found\n");
  std::vector<std::string> lines = Lines(ReadFile(cwd / "GLIMMON.TMP"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind(" Volume in drive X ", 0), 0u);
  EXPECT_EQ(lines[1].rfind(" Volume Serial Number is ", 0), 0u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], " Directory of X:\\");
  EXPECT_EQ(lines[4], "");
  // Drive C is the root file system, whatever the machine.
  Outcome c = RunProgram({"/C", "DIR C:ZQV.XX"});
  EXPECT_EQ(c.out.rfind(" Volume in drive C ", 0), 0u) << c.out << c.err;
}

TEST(CommandInvocation, DriveProbeOfAMissingDrive) {
  TempDir cwd;
  for (const std::string& value : {std::string(), cwd / "no-such-directory"}) {
    RunOptions o = In(cwd.path());
    o.env.emplace_back("GLIMMON_DRIVE_Q", value);
    Outcome run = RunProgram({"/C", "DIR Q:ZQV.XX > GLIMMON.TMP"}, o);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Invalid drive specification\n");
    EXPECT_EQ(ReadFile(cwd / "GLIMMON.TMP"), "");
    Outcome plain = RunProgram({"/C", "dir q:"}, o);
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(plain.err, "Invalid drive specification\n");
  }
}

TEST(CommandInvocation, UnsupportedSwitchesAreRefused) {
  TempDir drive;
  // Besides plain unknown letters: a known letter with something after it, an unknown attribute or
  // sort key, a negated switch with a value, and a slash alone.
  for (const char* sw : {"/Z", "/-Z", "/SX", "/A:Q", "/OQ", "/-A:H", "/"}) {
    // The bad switch comes last, after a valid path and /S, so the empty output means that the
    // whole line is checked before any listing starts.
    Outcome run = RunLine(std::string("DIR X:\\*.* /S ") + sw, drive.path());
    EXPECT_EQ(run.status, 1) << sw;
    EXPECT_EQ(run.out, "") << sw;
    EXPECT_EQ(run.err, std::string("Invalid switch - ") + sw + "\n");
  }
  Outcome two = RunLine("DIR X:\\ X:\\", drive.path());
  EXPECT_EQ(two.out, "");
  EXPECT_EQ(two.err, "Too many parameters - X:\\\n");
}

// A small tree for the switches: hidden entries, a subdirectory, sizes.
class CommandSwitches : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFile(d / "readme.txt", 12);
    MakeFile(d / "big.dat", 5000);
    MakeFile(d / ".profile", 3);
    MakeDir(d / "sub");
    MakeFile(d / "sub/a1.c", 7);
    MakeFile(d / "sub/b.c", 8);
    // Times are set once everything exists, because creating an entry moves the time of its
    // directory; the empty name stands for the root.
    for (const char* p : {"readme.txt", "big.dat", ".profile", "sub/a1.c", "sub/b.c", "sub", ""})
      SetTime(d / p, Utc("2005-05-05 17:45"));
  }
  std::vector<std::string> ListLines(const std::string& args) {
    Outcome run = RunLine("DIR " + args, d.path());
    // EXPECT rather than ASSERT, which needs a function returning void; after a failure the caller
    // still gets whatever lines there are.
    EXPECT_EQ(run.status, 0) << args << ": " << run.err;
    std::vector<std::string> lines = Lines(run.out);
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  TempDir d;
};

TEST_F(CommandSwitches, WithoutSlashAHiddenEntriesStayHidden) {
  EXPECT_FALSE(Has(ListLines("X:\\"), "PROFIL~1"));
  EXPECT_TRUE(Has(ListLines("X:\\ /A"), "PROFIL~1"));
  EXPECT_FALSE(Has(ListLines("X:\\ /A /-A"), "PROFIL~1"));
  std::vector<std::string> only_hidden = ListLines("X:\\ /A:H");
  EXPECT_TRUE(Has(only_hidden, "PROFIL~1"));
  EXPECT_FALSE(Has(only_hidden, "README"));
}

TEST_F(CommandSwitches, BareRecursiveListsFullPaths) {
  // The whole output is compared, so /B must drop headers and summaries; /S adds the full path,
  // and sub is named in its parent before its own files follow.
  EXPECT_EQ(ListLines("X:\\*.* /b /s /a"),
            (std::vector<std::string>{"X:\\.profile", "X:\\big.dat", "X:\\readme.txt", "X:\\sub",
                                      "X:\\sub\\a1.c", "X:\\sub\\b.c"}));
  EXPECT_EQ(ListLines("X:\\*.* /b"), (std::vector<std::string>{"big.dat", "readme.txt", "sub"}));
}

TEST_F(CommandSwitches, SortLowerWideAndPatterns) {
  // Largest first: 5000, then 12, with the directory after the files. Entries start at index 5,
  // after two volume lines, a blank, the directory line and another blank.
  std::vector<std::string> by_size = ListLines("X:\\ /O-S /L");
  ASSERT_GE(by_size.size(), 8u);
  EXPECT_EQ(by_size[5], "big      dat      5000 05-05-05   5:45p");
  EXPECT_EQ(by_size[6], "readme   txt        12 05-05-05   5:45p");
  EXPECT_EQ(by_size[7], "sub          <DIR>     05-05-05   5:45p");
  std::vector<std::string> wide = ListLines("X:\\SUB /W");  // the path ignores case
  EXPECT_EQ(wide[3], " Directory of X:\\sub");
  // Four names in columns of 16; [.] and [..] are shown but not counted, so the summary has 2
  // files and 7 + 8 = 15 bytes.
  EXPECT_EQ(wide[5], "[.]             [..]            A1.C            B.C");
  EXPECT_EQ(wide[6], "        2 file(s)         15 bytes");
  std::vector<std::string> c_files = ListLines("x:\\sub\\?1.C");
  EXPECT_TRUE(Has(c_files, "A1       C"));
  EXPECT_FALSE(Has(c_files, "B        C"));
  EXPECT_FALSE(Has(c_files, "."));
  // Each switch is cancelled by its negative further on, so the header that /B would drop must be
  // back.
  std::vector<std::string> all_known = ListLines("X:\\ /P /W /A /O /S /B /L /C /-P /-W /-A /-O /-S /-B /-L /-C");
  EXPECT_TRUE(Has(all_known, " Directory of X:\\"));
}

// Files in the root do not match, so the root gets no header at all; the 7 + 8 = 15 bytes come
// from sub alone.
TEST_F(CommandSwitches, RecursivePatternShowsOnlyDirectoriesWithMatches) {
  Parsed p = ParseListing(RunLine("DIR X:\\*.C /S", d.path()).out);
  ASSERT_EQ(p.dirs.size(), 1u);
  EXPECT_EQ(p.dirs[0].header, "X:\\sub");
  EXPECT_EQ(p.dirs[0].files, 2u);
  EXPECT_EQ(p.total_bytes, "15");
  // A missing directory in the path is told apart from a missing file, which gives "File not
  // found".
  Outcome missing = RunLine("DIR X:\\nothere\\*.*", d.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Path not found\n");
}

}  // namespace
}  // namespace glimmon::command::testing
