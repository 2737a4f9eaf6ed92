// Reports of real folders, written by the real glimmon in both forms, read
// back as the directories the test's own walk finds there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "codepage/cp437.h"
#include "readback/report_reader.h"
#include "tests/batch/batch_harness.h"
#include "tests/batch/tree_oracle.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// "path depth bytes files" a directory, sorted: the root is "C:\".
std::vector<std::string> FromWalk(const WalkedTree& tree) {
  std::vector<std::string> out;
  for (const auto& [names, c] : tree) {
    std::string path = "C:\\";
    for (const std::string& n : names) path += (path.back() == '\\' ? "" : "\\") + ShownName(n);
    out.push_back(path + " " + std::to_string(names.size()) + " " + std::to_string(c.bytes) + " " + std::to_string(c.files));
  }
  // Different directories may give the same path, as the two shown as C:\caf? do; sorting keeps
  // both lines, so a lost or doubled directory still makes the lists differ.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> FromReport(const readback::StoredReport& report) {
  std::vector<std::string> out, above;
  for (const readback::StoredDirectory& d : report.directories) {
    // The names above form a stack, cut back to this directory's depth: after C:\deep\level1 at
    // depth 2, an entry of depth 1 keeps just the root and puts its own name there. This needs a
    // parent listed before its children.
    above.resize(static_cast<size_t>(d.depth));
    above.push_back(Cp437ToUtf8(d.name));
    std::string path;
    for (const std::string& n : above) path += (path.empty() || path.back() == '\\' ? "" : "\\") + n;
    out.push_back(path + " " + std::to_string(d.depth) + " " + d.bytes + " " + d.files);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(BatchReadBack, RealReportsReadBackAsTheWalkedTree) {
  TempDir dir;
  fs::path drive = dir.path() / "drive";
  MakeFile(drive / "top", 3);
  // Names that look like numbers in a column or like a connector, and two pairs that read alike
  // once shown: "x " and "x" are told apart by their 222 and 111 bytes.
  for (const char* name : {"2024", "1,234", "a 12", "x ", "x", "\u2514\u2500\u2500z", "caf\u2603", "caf\u2605"})
    MakeFile(drive / name / "f", std::string(name).size() * 111);
  fs::path deep = drive / "deep";
  // Each pass extends deep itself, so level25 lies inside level24 and stands at depth 26.
  for (int d = 1; d <= 25; ++d) MakeFile((deep /= "level" + std::to_string(d)) / "f", static_cast<size_t>(d));
  for (int w = 0; w < 150; ++w) MakeFile(drive / "wide" / ("w" + std::to_string(1000 + w)) / "f", static_cast<size_t>(w));
  fs::create_directories(drive / "wide" / "w1003" / "empty");
  const std::vector<std::string> want = FromWalk(Walk(drive));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--report", "-o", "r.txt", "drive"}, {"--report", "--utf8", "-o", "r.txt", "drive"},
        {"--report", "-o", "r.txt", "drive/wide/w1003"}}) {
    SCOPED_TRACE(args[1] + " " + args.back());
    ASSERT_EQ(RunGlimmon(args, BatchOptions(dir.path())).status, 0);
    readback::ReportFile file;
    readback::StoredReport report;
    std::string error;
    ASSERT_TRUE(file.Open((dir.path() / "r.txt").string(), error) && file.Read(report, error)) << error;
    EXPECT_EQ(report.utf8, args[1] == "--utf8");
    EXPECT_EQ(FromReport(report), args.back() == "drive" ? want : FromWalk(Walk(drive / "wide" / "w1003")));
  }
}

}  // namespace
}  // namespace glimmon::testing
