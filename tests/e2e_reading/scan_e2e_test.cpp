// The scan as a user meets it: the real program in a terminal reads a
// listing of 1,234 directories, once from a stand-in interpreter and once
// from the bundled interpreter over a real folder, and shows its progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dos_listing.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"
#include "tests/support/screen_texts.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

const char* kNote = "NOTE: `Reading directories' can take more than a minute on a large hard disk.";
const char* kListingCommand = "/C DIR C:\\*.* /-p /-w /a /-o /s /-b /-l > GLIMMON.TMP";
constexpr int kDirectories = 1234;

// Directory i (counted breadth first, 0 the root) has the children
// 10i+1 .. 10i+10: a tree three levels deep. Paths below the root.
std::vector<std::string> TreePaths() {
  std::vector<std::string> paths(kDirectories);
  for (int i = 1; i < kDirectories; ++i) {
    int parent = (i - 1) / 10;
    std::string name = "D" + std::to_string(i);
    paths[i] = parent == 0 ? name : paths[parent] + "/" + name;
  }
  return paths;
}

// The listing of that tree in listing order, one 10-byte file in each.
std::string TreeListing() {
  const std::vector<std::string> paths = TreePaths();
  std::vector<std::string> lines = {"", dos::Volume("SCAN"), dos::Serial()};
  std::vector<int> stack = {0};
  while (!stack.empty()) {
    int here = stack.back();
    stack.pop_back();
    std::string path = paths[here];
    for (char& c : path) c = c == '/' ? '\\' : c;
    lines.insert(lines.end(), {"", dos::Header(path), "", dos::Dir("."), dos::Dir("..")});
    std::vector<int> children;
    for (int c = 10 * here + 1; c <= 10 * here + 10 && c < kDirectories; ++c) {
      lines.push_back(dos::Dir("D" + std::to_string(c)));
      children.push_back(c);
    }
    lines.push_back(dos::File("DATA", "BIN", 10));
    lines.push_back(dos::Summary(children.size() + 3, "10"));
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  lines.insert(lines.end(), {"", dos::TotalHeading(), dos::Summary(kDirectories, "12340"), dos::Free()});
  return dos::Join(lines);
}

// The screen from the capture to the report, as both runs show it.
void ExpectScanLines(const PtyProgram& p) {
  EXPECT_EQ(p.RowText(4), "") << p.Dump();
  EXPECT_EQ(p.RowText(5), kNote) << p.Dump();
  EXPECT_EQ(p.Foreground(5, 1), 15);
  EXPECT_EQ(p.RowText(6), "");
  // The final counts as number displays, a blank before the digits; the
  // directories listed equal the branches counted.
  EXPECT_EQ(p.RowText(7), "       Reading directories  1234") << p.Dump();
  EXPECT_EQ(p.RowText(8), "       Counting branches: 1234") << p.Dump();
  EXPECT_EQ(p.RowText(9), "       Building the tree: 1234") << p.Dump();
  EXPECT_EQ(p.RowText(10), "       Refining the tree...");
  EXPECT_EQ(p.Foreground(8, 8), 7);
}

TEST(ScanInTheTerminal, StandInInterpreterListingIsCountedBuiltAndDeleted) {
  TempDir dir;
  FixtureInterpreter interpreter(dir.path() / "fixture", "\r\nTest Version 6.22\r\n\r\n",
                                 FixtureInterpreter::Dir::kWrites, TreeListing());
  PtyOptions o;
  o.cwd = dir.path().string();
  o.env = {{"COMSPEC", interpreter.Path()}, {"GLIMMON_SOUND", "off"}};
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitForText(kDrivePrompt)) << p.Dump();
  p.Type("c\r");
  ASSERT_TRUE(p.WaitForText(kMenuPrompt)) << p.Dump();
  ExpectScanLines(p);
  EXPECT_FALSE(dir.Exists("GLIMMON.TMP"));
  std::vector<std::string> commands = interpreter.Commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back(), kListingCommand);
  for (const std::string& c : commands) EXPECT_EQ(c.find("/-c"), std::string::npos) << c;
  // The tree lines reached the report. D1233 is the last child of D123,
  // whose ancestors D123, D12 and D1 all have later siblings; D1110 ends
  // the tree as the last child of D110, the last of D10, the root's last.
  std::string report = dir.Read("GLIMMON.TXT");
  EXPECT_NE(report.find("\xB3   \xB3   \xB3   \xC0\xC4\xC4\xC4" "D1233"), std::string::npos);
  EXPECT_NE(report.find("        \xC0\xC4\xC4\xC4" "D1110"), std::string::npos);
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
}

TEST(ScanInTheTerminal, BundledInterpreterOnAGeneratedTree) {
  TempDir dir;
  fs::path drive = dir.path() / "drive", work = dir.path() / "work";
  for (const std::string& path : TreePaths()) dir.Write("drive/" + path + (path.empty() ? "" : "/") + "DATA.BIN", "0123456789");
  fs::create_directories(work);
  // A work file left by an interrupted run is replaced by the listing.
  std::string stale = "stale\r\n";
  for (int i = 0; i < 5000; ++i) stale += " Directory of C:\\STALE\r\n";
  dir.Write("work/GLIMMON.TMP", stale);
  PtyProgram p(GlimmonOnDrive(drive.string(), work.string()));
  ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
  ExpectScanLines(p);
  EXPECT_FALSE(fs::exists(work / "GLIMMON.TMP"));
  std::string report = dir.Read("work/GLIMMON.TXT");
  EXPECT_NE(report.find("It lists 1234 directories."), std::string::npos) << report.substr(0, 800);
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
}

}  // namespace
}  // namespace glimmon::testing

namespace glimmon::testing {
namespace {

// Directory names that read like lines of the listing reach the report as
// they are, and count as nothing but directories.
TEST(ScanInTheTerminal, NamesThatLookLikeListingLinesStayNamesInTheReport) {
  TempDir dir;
  const std::vector<std::string> names = {"Volume in 2024", "backup 10:30", "file(s)",
                                          "Directory of old", "<DIR>"};
  // Pad one name so that its colon stands in column 36 of its header line.
  const std::string column36 = std::string(18, 'x') + ":y";  // " Directory of C:\" is 17
  for (const std::string& n : names) dir.Write("drive/" + n + "/ONE.TXT", "1");
  dir.Write("drive/" + column36 + "/TWO.TXT", "22");
  fs::create_directories(dir.path() / "work");
  PtyProgram p(GlimmonOnDrive((dir.path() / "drive").string(), (dir.path() / "work").string()));
  ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
  const std::string report = dir.Read("work/GLIMMON.TXT");
  EXPECT_NE(report.find("It lists 7 directories."), std::string::npos) << report;
  for (const std::string& n : names) {
    size_t at = report.find("\xC4\xC4\xC4" + n + " ");
    ASSERT_NE(at, std::string::npos) << n << "\n" << report;
    std::string line = report.substr(at, report.find("\r\n", at) - at);
    EXPECT_EQ(line.substr(line.size() - 8), "1      1") << n << ": one byte in one file";
  }
  size_t at = report.find("\xC4\xC4\xC4" + column36 + " ");
  ASSERT_NE(at, std::string::npos) << report;
  std::string line = report.substr(at, report.find("\r\n", at) - at);
  EXPECT_EQ(line.substr(line.size() - 8), "2      1") << "its header is no file entry";
  EXPECT_NE(report.find("Totals:  "), std::string::npos);
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0);
}

}  // namespace
}  // namespace glimmon::testing
