// `glimmon PATH` in a real terminal: the folder is drive C:, with the same
// dialogue and report as a drive bound through the environment; a PATH
// that cannot be listed is refused before the terminal is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/as_nobody.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPrompt = "To proceed, enter the letter of the drive to be evaluated...";

std::string Rows(const PtyProgram& p) {
  std::string rows;
  for (int row = 1; row <= 25; ++row) rows += p.RowText(row) + "\n";
  return rows;
}

// The report without its date line, which is the run's own.
std::string Undated(const fs::path& report) {
  std::ifstream in(report, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string out, line;
  while (std::getline(text, line))
    if (line.rfind("This tree is accurate as of ", 0) != 0) out += line + "\n";
  return out;
}

struct Seen {
  std::string prompt_screen;
  std::string report;
  std::string stderr_text;
};

// Runs glimmon to the prompt, answers C, waits for the menu and quits.
Seen Scan(PtyOptions o) {
  Seen run;
  o.capture_stderr = true;
  PtyProgram p(o);
  EXPECT_TRUE(p.WaitForText(kPrompt, 17)) << p.Dump();
  run.prompt_screen = Rows(p);
  EXPECT_TRUE(ScanDriveC(p)) << p.Dump();
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  run.report = Undated(fs::path(o.cwd) / "GLIMMON.TXT");
  run.stderr_text = p.Stderr();
  return run;
}

TEST(GlimmonPath, TheFolderIsDriveCAsThroughTheEnvironment) {
  TempDir dir;
  std::ofstream(dir.path() / "top.txt") << "elsewhere";
  fs::create_directories(dir.path() / "drive" / "docs");
  std::ofstream(dir.path() / "drive" / "docs" / "letter.txt") << "twelve bytes";
  fs::create_directories(dir.path() / "bound");
  fs::create_directories(dir.path() / "given");

  Seen bound = Scan(GlimmonOnDrive((dir.path() / "drive").string(), (dir.path() / "bound").string()));
  // A relative PATH, from the folder the program starts in; it wins over
  // a drive C: the environment binds.
  PtyOptions o = GlimmonOnDrive(dir.path().string(), (dir.path() / "given").string());
  o.args = {"../drive"};
  Seen given = Scan(o);

  EXPECT_EQ(given.prompt_screen, bound.prompt_screen) << "the introduction and the prompt stay as they are";
  EXPECT_NE(bound.report.find("docs"), std::string::npos) << bound.report;
  EXPECT_EQ(given.report, bound.report);
  EXPECT_EQ(given.stderr_text, "");
}

TEST(GlimmonPath, APathThatCannotBeListedIsRefusedBeforeTheTerminal) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  std::ofstream(dir.path() / "plain") << "a file";
  fs::create_directories(dir.path() / "locked");
  ::chmod((dir.path() / "locked").c_str(), 0300);  // searchable, not readable
  struct Case {
    std::string path;
    bool as_nobody;
    std::string reason;
  };
  const Case cases[] = {
      {"missing", false, "No such file or directory"},
      {"plain", false, "Not a directory"},
      {"locked", true, "Permission denied"},
  };
  for (const Case& c : cases) {
    PtyOptions o;
    o.cwd = dir.path().string();
    o.args = {c.path};
    o.capture_stderr = true;
    if (c.as_nobody) DropToNobody(o.program, o.args);
    PtyProgram p(o);
    EXPECT_EQ(p.WaitForExit(), 2) << c.path << "\n" << p.Dump();
    EXPECT_EQ(p.Stderr(), "glimmon: cannot read directory " + c.path + ": " + c.reason + "\n");
    EXPECT_EQ(p.OutputBytes(), 0u) << c.path << ": the terminal was written to\n" << p.Dump();
    EXPECT_FALSE(fs::exists(dir.path() / "GLIMMON.TMP")) << c.path;
  }
}

}  // namespace
}  // namespace glimmon::testing
