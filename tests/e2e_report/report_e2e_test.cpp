// The report as a user meets it: the real program in a terminal, run on a
// listing from a stand-in command interpreter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/as_nobody.h"
#include "tests/support/dos_listing.h"
#include "tests/support/expected_report.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"
#include "tests/support/screen_texts.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;


// The listing of the drive in expected/totals_under_1000.txt: C:\ with two
// files, an empty A and B with one file.
std::string Listing() {
  using namespace dos;
  return Join({"", Volume("WORK"), Serial(), "",
               Header(""), "", Dir("A"), Dir("B"), File("X", "TXT", 200), File("Y", "TXT", 300), Summary(2, "500"), "",
               Header("A"), "", Dir("."), Dir(".."), Summary(0, "0"), "",
               Header("B"), "", Dir("."), Dir(".."), File("Z", "TXT", 399), Summary(1, "399"), "",
               TotalHeading(), Summary(3, "899"), Free()});
}

struct ProgramRun {
  TempDir dir;
  FixtureInterpreter interpreter{dir.path() / "fixture", "\r\nTest Version 6.22\r\n\r\n",
                                 FixtureInterpreter::Dir::kWrites, Listing()};
  PtyOptions Options() const {
    PtyOptions o;
    o.cwd = dir.path().string();
    o.env = {{"COMSPEC", interpreter.Path()}, {"GLIMMON_SOUND", "off"}};
    return o;
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

const std::regex kDateLine(
    "This tree is accurate as of [0-2][0-9]:[0-5][0-9] on [01][0-9]-[0-3][0-9]-[0-9]{4}\\. It lists 3 directories\\.");

// The report's lines but the date line, which has the real clock, and the
// volume line where `volume` is set, which then must match it.
void ExpectReport(const fs::path& file, const std::string& name, const std::regex* volume = nullptr) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> got = Lines(bytes);
  std::vector<std::string> want = Lines(ExpectedReport(name));
  ASSERT_EQ(got.size(), want.size()) << bytes;
  for (size_t i = 0; i < got.size(); ++i) {
    if (i == 2) {
      EXPECT_TRUE(std::regex_match(got[i], kDateLine)) << got[i];
    } else if (i == 3 && volume) {
      EXPECT_TRUE(std::regex_match(got[i], *volume)) << got[i];
    } else {
      EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    }
  }
}

int RowOf(const PtyProgram& p, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (p.RowText(row) == text) return row;
  return 0;
}

TEST(ReportInTheTerminal, WritesTheReportAndGoesOnToTheMenu) {
  ProgramRun run;
  PtyProgram p(run.Options());
  ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
  p.Type("c\r");
  ASSERT_TRUE(p.WaitForText(kMenuPrompt)) << p.Dump();
  EXPECT_NE(RowOf(p, "       Writing GLIMMON.TXT"), 0) << p.Dump();
  int finished = RowOf(p, "Finished!");
  ASSERT_NE(finished, 0) << p.Dump();
  EXPECT_EQ(p.Foreground(finished, 1), 15);
  EXPECT_EQ(p.Foreground(finished + 2, 1), 7) << "ordinary text again after it";

  ExpectReport(run.dir.path() / "GLIMMON.TXT", "totals_under_1000");
  EXPECT_FALSE(run.dir.Exists("GLIMMON.TMP"));

  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
}

// A report that cannot be created is reported once. The keys typed during
// that one pause (a menu answer that would show the old file) cut it short
// and answer nothing: the program says that no report was written and ends.
TEST(ReportInTheTerminal, AnUnwritableReportIsReportedOnceAndTheProgramEnds) {
  ProgramRun run;
  fs::create_directory(run.dir.path() / "GLIMMON.TXT");
  PtyProgram p(run.Options());
  ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
  p.Type("c\r");
  ASSERT_TRUE(p.WaitForText("Error  75  in line  60 Pausing 5 seconds.")) << p.Dump();
  p.Type("s\r");
  ASSERT_TRUE(p.WaitForText("The report GLIMMON.TXT was not written: GLIMMON.TXT is not a regular file."))
      << p.Dump();
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  int said = RowOf(p, "Any earlier GLIMMON.TXT was left as it was.");
  ASSERT_NE(said, 0) << p.Dump();
  EXPECT_EQ(p.Foreground(said, 1), 15);
  EXPECT_EQ(RowOf(p, "Finished!"), 0) << p.Dump();
  EXPECT_FALSE(p.WaitForText("Error  52", 0, std::chrono::milliseconds(0))) << p.Dump();
  EXPECT_FALSE(p.WaitForText(kMenuPrompt, 0, std::chrono::milliseconds(0))) << p.Dump();
  EXPECT_TRUE(fs::is_directory(run.dir.path() / "GLIMMON.TXT"));
}

// As an ordinary user, the folder is made read-only while the listing is
// written: the work file cannot be deleted (its own error), the report
// cannot be made (one error), and the earlier report stays as it was.
TEST(ReportInTheTerminal, AFolderMadeReadOnlyDuringTheRunKeepsTheOldReport) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  fs::path work = dir.path() / "work";
  fs::create_directories(work);
  dir.Write("work/GLIMMON.TXT", "the report of an earlier run\r\n");
  dir.Write("listing.txt", Listing());
  for (const fs::path& mine : {work, work / "GLIMMON.TXT"}) ASSERT_EQ(::chown(mine.c_str(), kNobody, kNobody), 0);
  fs::path script = dir.path() / "interp.sh";
  WriteStandIn(script, "cat '" + (dir.path() / "listing.txt").string() + "' > GLIMMON.TMP; chmod 555 .");
  fs::permissions(script, fs::perms(0755));
  PtyOptions o;
  o.cwd = work.string();
  o.env = {{"COMSPEC", script.string()}, {"GLIMMON_SOUND", "off"}};
  DropToNobody(o.program, o.args);
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
  p.Type("c\r");
  ASSERT_TRUE(p.WaitForText("Error  70  in line  80 Pausing 5 seconds.")) << p.Dump();
  p.Type("k");
  ASSERT_TRUE(p.WaitForText("Error  70  in line  60 Pausing 5 seconds.")) << p.Dump();
  p.Type("k");
  ASSERT_TRUE(p.WaitForText("The report GLIMMON.TXT was not written: Permission denied.")) << p.Dump();
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  EXPECT_EQ(RowOf(p, "Finished!"), 0) << p.Dump();
  EXPECT_EQ(dir.Read("work/GLIMMON.TXT"), "the report of an earlier run\r\n");
}

// The bundled interpreter lists a real folder as drive C: the same tree
// gives the same report, and its volume line names the folder (by its
// end: the whole path is longer than the line has room for).
TEST(ReportInTheTerminal, BundledInterpreterOnARealFolder) {
  TempDir dir;
  fs::path drive = dir.path() / "drive", work = dir.path() / "work";
  fs::create_directories(drive / "A");
  fs::create_directories(drive / "B");
  fs::create_directories(work);
  dir.Write("drive/X.TXT", std::string(200, 'x'));
  dir.Write("drive/Y.TXT", std::string(300, 'y'));
  dir.Write("drive/B/Z.TXT", std::string(399, 'z'));
  PtyProgram p(GlimmonOnDrive(drive.string(), work.string()));
  ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
  const std::regex volume(R"(Volume in drive C is \.\.\./drive Volume Serial Number is [0-9A-F]{4}-[0-9A-F]{4})");
  ExpectReport(work / "GLIMMON.TXT", "totals_under_1000", &volume);
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
}

}  // namespace
}  // namespace glimmon::testing
