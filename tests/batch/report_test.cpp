// glimmon --report as a script meets it: the same report as the interactive
// run writes for the same tree, wherever it is asked to go.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/batch/batch_harness.h"
#include "tests/support/as_nobody.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// What a real drive has: nested and empty folders, hidden files, sizes that
// need commas, a symbolic link, a name code page 437 has (é) and one it
// lacks (☃, written as ?).
void MakeTree(const fs::path& root) {
  MakeFile(root / "boot.ini", 1234);
  MakeFile(root / "alpha" / "one.txt", 1'234'567);
  MakeFile(root / "alpha" / ".hidden", 10);
  MakeFile(root / "alpha" / "deeper" / "still" / "bottom.dat", 99);
  fs::create_directories(root / "alpha" / "empty");
  MakeFile(root / "beta" / "caf\u00e9.txt", 4096);
  MakeFile(root / "snow\u2603" / "flake", 7);
  fs::create_symlink("../boot.ini", root / "beta" / "link");
  // Deep and long enough for a report wider than 80 columns.
  MakeFile(root / "a_rather_long_folder_name" / "with_another_long_name_below" / "and_one_more_level" / "f", 1);
}

struct Trees {
  TempDir dir;
  fs::path drive = dir.path() / "drive";
  Trees() { MakeTree(drive); }
  fs::path Work(const std::string& name) const {
    fs::create_directories(dir.path() / name);
    return dir.path() / name;
  }
};

std::string InteractiveReport(const Trees& t) {
  fs::path work = t.Work("interactive");
  PtyProgram p(GlimmonOnDrive(t.drive.string(), work.string()));
  EXPECT_TRUE(ScanDriveC(p)) << p.Dump();
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  return ReadFile(work / "GLIMMON.TXT");
}

TEST(BatchReport, IsTheInteractiveReportOfTheSameTree) {
  Trees t;
  std::string interactive = InteractiveReport(t);
  ASSERT_NE(interactive.find("snow?"), std::string::npos) << interactive;
  ASSERT_NE(interactive.find("and_one_more_level"), std::string::npos) << interactive;
  fs::path work = t.Work("batch");
  BatchOutcome run = RunGlimmon({"--report", t.drive.string()}, BatchOptions(work));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "stderr is not a terminal: no progress";
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(WithoutTime(ReadFile(work / "GLIMMON.TXT")), WithoutTime(interactive));
  // Nothing but the report is left in the current folder.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(work)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"GLIMMON.TXT"});
}

// As an ordinary user, three directories cannot be read: the report says so
// in the file, right below the totals, the viewer shows that line, and the
// run without a terminal writes the same report.
TEST(BatchReport, SaysWhatItMissesAsTheInteractiveReportDoes) {
  Trees t;
  const char* shut[] = {"alpha/deeper", "beta", "a_rather_long_folder_name/with_another_long_name_below"};
  fs::permissions(t.dir.path(), fs::perms(0755));
  for (const char* folder : shut) fs::permissions(t.drive / folder, fs::perms(0));
  const std::string note = "3 directories could not be read; their bytes and files are not in this report.";
  fs::path work = t.Work("interactive");
  fs::permissions(work, fs::perms(0777));
  PtyOptions o = GlimmonOnDrive(t.drive.string(), work.string());
  DropToNobody(o.program, o.args);
  PtyProgram p(o);
  ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
  std::string interactive = ReadFile(work / "GLIMMON.TXT");
  size_t totals = interactive.find("Totals:  ");
  ASSERT_NE(totals, std::string::npos) << interactive;
  size_t below = interactive.find("\r\n", totals) + 2;
  EXPECT_EQ(interactive.substr(below, note.size() + 2), note + "\r\n") << interactive;
  p.Type("s\r");
  EXPECT_TRUE(p.WaitForText(note)) << p.Dump();
  p.Press(NamedKey::kEsc);
  ASSERT_TRUE(p.WaitForText("Print it to Screen or Printer, or Quit (S,P, or Q)?")) << p.Dump();
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();

  fs::path batch = t.Work("batch");
  fs::permissions(batch, fs::perms(0777));
  BatchOutcome run = RunGlimmon({"--report", t.drive.string()}, BatchOptions(batch).AsNobody());
  EXPECT_EQ(run.status, 1) << "directories it could not read are named: " << run.err;
  EXPECT_EQ(WithoutTime(ReadFile(batch / "GLIMMON.TXT")), WithoutTime(interactive));
}

// Every destination gets the same report; --utf8 is the code page 437
// report converted, with LF line ends.
TEST(BatchReport, GoesWhereItIsAskedInEitherEncoding) {
  Trees t;
  fs::path work = t.Work("batch");
  ASSERT_EQ(RunGlimmon({"--report", t.drive.string()}, BatchOptions(work)).status, 0);
  const std::string cp437 = WithoutTime(ReadFile(work / "GLIMMON.TXT"));
  const std::string utf8 = Cp437ReportToUtf8(cp437);
  ASSERT_NE(utf8.find("\u2514\u2500\u2500\u2500snow?"), std::string::npos) << utf8;

  struct Case {
    std::vector<std::string> args;
    std::string file;  // empty: standard output
    bool utf8;
  };
  const std::string drive = t.drive.string();
  const Case cases[] = {
      {{"--report", "-o", "out.txt", drive}, "out.txt", false},
      {{"--report", drive, "-o", "-"}, "", false},
      {{"--report", "--utf8", "-o", "-", drive}, "", true},
      {{"--utf8", "--report", "-o", "sub/u.txt", drive}, "sub/u.txt", true},
      {{"--report", "--output=o2.txt", "--", drive}, "o2.txt", false},
  };
  fs::create_directories(work / "sub");
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    BatchOutcome run = RunGlimmon(c.args, BatchOptions(work));
    EXPECT_EQ(run.status, 0) << line << run.err;
    EXPECT_EQ(run.err, "") << line;
    std::string got = c.file.empty() ? run.out : ReadFile(work / c.file);
    if (!c.file.empty()) {
      EXPECT_EQ(run.out, "") << line;
    }
    EXPECT_EQ(WithoutTime(got), c.utf8 ? utf8 : cp437) << line;
  }
  // Only the first run wrote GLIMMON.TXT: the others went elsewhere.
  EXPECT_EQ(WithoutTime(ReadFile(work / "GLIMMON.TXT")), cp437);
}

// In a folder a group shares (setgid), the report is the folder's group's
// like any file made there, wherever the run did its own work, so that the
// group can read it.
TEST(BatchReport, InAFolderAGroupSharesTheReportIsTheGroups) {
  Trees t;
  fs::path work = t.Work("shared");
  // A group that is not this user's own: as root, nobody's.
  const gid_t group = ::getuid() == 0 ? 65534 : ::getgid();
  if (group == ::getegid()) GTEST_SKIP() << "needs a group other than the user's own";
  ASSERT_EQ(::chown(work.c_str(), static_cast<uid_t>(-1), group), 0);
  ASSERT_EQ(::chmod(work.c_str(), 02775), 0);
  ASSERT_EQ(RunGlimmon({"--report", t.drive.string()}, BatchOptions(work)).status, 0);
  ASSERT_EQ(RunGlimmon({"--report", "-o", "out.txt", t.drive.string()}, BatchOptions(work)).status, 0);
  for (const char* name : {"GLIMMON.TXT", "out.txt"}) {
    struct stat st {};
    ASSERT_EQ(::stat((work / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_gid, group) << name;
  }
}

// Without PATH the run lists drive C: as the interpreter maps it.
TEST(BatchReport, WithoutPathListsDriveC) {
  Trees t;
  fs::path a = t.Work("a"), b = t.Work("b");
  ASSERT_EQ(RunGlimmon({"--report", t.drive.string()}, BatchOptions(a)).status, 0);
  BatchOutcome run = RunGlimmon({"--report"}, BatchOptions(b).Env("GLIMMON_DRIVE_C", t.drive.string()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(WithoutTime(ReadFile(b / "GLIMMON.TXT")), WithoutTime(ReadFile(a / "GLIMMON.TXT")));
}

// With standard error on a terminal the run shows its progress there, and
// leaves no trace of it when done: the terminal's screen is blank again.
TEST(BatchReport, ProgressOnATerminalIsWipedAtTheEnd) {
  Trees t;
  fs::path work = t.Work("batch");
  PtyOptions o;
  o.args = {"--report", "-o", "out.txt", t.drive.string()};
  o.cwd = work.string();
  o.unset = {"COMSPEC", "GLIMMON_DRIVE_C"};
  PtyProgram p(o);
  ASSERT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_GT(p.OutputBytes(), 0u) << "no progress shown";
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(p.RowText(row), "") << p.Dump();
  EXPECT_FALSE(p.AltScreen());
  EXPECT_NE(ReadFile(work / "out.txt").find("snow?"), std::string::npos);

  // With standard output on the same terminal, the progress is gone before
  // the output starts, also under an output line shorter than it.
  MakeFile(t.dir.path() / "d" / "x" / "f", 7);
  o.args = {"--largest", "1", "d"};
  o.cwd = t.dir.path().string();
  PtyProgram q(o);
  ASSERT_EQ(q.WaitForExit(), 0) << q.Dump();
  EXPECT_EQ(q.RowText(1), "7  1  d/x") << q.Dump();
  EXPECT_EQ(q.RowText(2), "") << q.Dump();
}

}  // namespace
}  // namespace glimmon::testing
