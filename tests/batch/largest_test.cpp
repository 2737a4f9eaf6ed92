// glimmon --largest: the directories with the most bytes directly in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/batch/batch_harness.h"
#include "tests/support/dos_listing.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// Sizes directly in each folder: the root 10, a 500 (in two files), a/x
// 500, b 500, b/deep 0, b/deep/er 7000, c nothing, and two names that code
// page 437 has or lacks.
void MakeTree(const fs::path& root) {
  MakeFile(root / "top", 10);
  MakeFile(root / "a" / "f1", 200);
  MakeFile(root / "a" / "f2", 300);
  MakeFile(root / "a" / "x" / "f", 500);
  MakeFile(root / "b" / "f", 500);
  MakeFile(root / "b" / "deep" / "er" / "big", 7000);
  fs::create_directories(root / "c");
  MakeFile(root / "caf\u00e9" / "f", 30);
  MakeFile(root / "snow\u2603" / "f", 20);
}

TEST(BatchLargest, ListsTheLargestFirstWithFullPaths) {
  TempDir dir;
  MakeTree(dir.path() / "drive");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      // Ties (a, a/x, b) in name order; the path as given.
      {{"--largest", "4", "drive"},
       "7,000  1  drive/b/deep/er\n"
       "  500  2  drive/a\n"
       "  500  1  drive/a/x\n"
       "  500  1  drive/b\n"},
      {{"--largest=1", "drive/"}, "7,000  1  drive/b/deep/er\n"},
      // More than there are: every directory, the empty ones last.
      {{"--largest", "100", "drive"},
       "7,000  1  drive/b/deep/er\n"
       "  500  2  drive/a\n"
       "  500  1  drive/a/x\n"
       "  500  1  drive/b\n"
       "   30  1  drive/caf\u00e9\n"
       "   20  1  drive/snow?\n"
       "   10  1  drive\n"
       "    0  0  drive/b/deep\n"
       "    0  0  drive/c\n"},
  };
  for (const Case& c : cases) {
    BatchOutcome run = RunGlimmon(c.args, BatchOptions(dir.path()));
    EXPECT_EQ(run.status, 0) << c.args[1] << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out) << c.args[1];
  }
  EXPECT_FALSE(fs::exists(dir.path() / "GLIMMON.TXT")) << "--largest writes no report";
  EXPECT_FALSE(fs::exists(dir.path() / "GLIMMON.TMP"));
}

// Name order is the tree's: letters without regard to case, as the listing
// gives them, not the bytes' order (which puts every capital first).
TEST(BatchLargest, TiesComeInTheTreesNameOrder) {
  TempDir dir;
  for (const char* name : {"Zebra", "apple", "Music", "bin"}) MakeFile(dir.path() / "drive" / name / "f", 50);
  BatchOutcome run = RunGlimmon({"--largest", "4", "drive"}, BatchOptions(dir.path()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "50  1  drive/apple\n"
            "50  1  drive/bin\n"
            "50  1  drive/Music\n"
            "50  1  drive/Zebra\n");
}

// Counts too large for 64 bits keep every digit and still rank right: a
// stand-in interpreter lists them (no test can make such a drive).
TEST(BatchLargest, CountsPast64BitsRankByAllTheirDigits) {
  TempDir dir;
  using namespace dos;
  const std::string listing =
      Join({Volume("BIG"), Header(""), Summary(0, "5"), Header("HUGE"), Summary(0, "123456789012345678901234"),
            Header("LARGE"), Summary(0, "99999999999999999999"), Header("SMALL"), Summary(0, "18446744073709551615"),
            TotalHeading(), Summary(0, "123456889012345678901239"), Free()});
  FixtureInterpreter fixture(dir.path() / "fixture", "", FixtureInterpreter::Dir::kWrites, listing);
  BatchOutcome run = RunGlimmon({"--largest", "3"}, BatchOptions(dir.path()).Env("COMSPEC", fixture.Path()).Env("GLIMMON_DRIVE_C", "/big"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "123,456,789,012,345,678,901,234  0  /big/HUGE\n"
            "     99,999,999,999,999,999,999  0  /big/LARGE\n"
            "     18,446,744,073,709,551,615  0  /big/SMALL\n");
}

// Without PATH the paths start at the folder drive C: is bound to.
TEST(BatchLargest, WithoutPathStartsAtDriveC) {
  TempDir dir;
  MakeTree(dir.path() / "drive");
  std::string drive = (dir.path() / "drive").string();
  BatchOutcome run = RunGlimmon({"--largest", "1"}, BatchOptions(dir.path()).Env("GLIMMON_DRIVE_C", drive));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "7,000  1  " + drive + "/b/deep/er\n");
}

// Thirteen names of one file counted it thirteen times; now its bytes count
// once, at its first name, and every name is a file. A symbolic link is a
// file of its own length.
TEST(BatchLargest, AFileWithSeveralNamesCountsOnce) {
  TempDir dir;
  fs::path drive = dir.path() / "drive";
  MakeFile(drive / "a" / "f", 1000);
  fs::create_directories(drive / "b");
  fs::create_hard_link(drive / "a" / "f", drive / "b" / "g");
  fs::create_hard_link(drive / "a" / "f", drive / "b" / "h");
  fs::create_symlink("../a/f", drive / "b" / "s");
  BatchOutcome run = RunGlimmon({"--largest", "5", "drive"}, BatchOptions(dir.path()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "1,000  1  drive/a\n"
            "    6  3  drive/b\n"
            "    0  0  drive\n");
}

// --total ranks each directory with everything below it, checked against
// sums the test makes itself over the same folders.
TEST(BatchLargest, TotalRanksWholeBranchesAsTheirSumsSay) {
  TempDir dir;
  fs::path drive = dir.path() / "drive";
  MakeTree(drive);
  MakeFile(drive / "b" / "deep" / "small", 3);
  MakeFile(drive / "a" / "x" / "y" / "z" / "f", 40);
  struct Sum {
    uintmax_t bytes = 0, files = 0;
  };
  std::map<fs::path, Sum> sums;  // by path below the drive ("" the drive)
  sums[""];
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(drive)) {
    fs::path rel = fs::relative(e.path(), drive);
    if (e.is_directory()) sums[rel];
    if (!e.is_regular_file()) continue;
    for (fs::path up = rel.parent_path();; up = up.parent_path()) {
      sums[up].bytes += e.file_size();
      sums[up].files += 1;
      if (up.empty()) break;
    }
  }
  // Largest first; equal sums in the tree's order, which for these
  // lower-case names is the order of their paths' names.
  std::vector<std::pair<fs::path, Sum>> ranked(sums.begin(), sums.end());
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second.bytes > b.second.bytes; });
  std::vector<std::string> want;
  for (const auto& [path, sum] : ranked) {
    std::string shown = (fs::path("drive") / path).string();
    if (shown.back() == '/') shown.pop_back();
    size_t snow = shown.find("\u2603");
    if (snow != std::string::npos) shown.replace(snow, 3, "?");
    want.push_back(std::to_string(sum.bytes) + " " + std::to_string(sum.files) + " " + shown);
  }
  BatchOutcome run = RunGlimmon({"--largest", "100", "--total", "drive"}, BatchOptions(dir.path()));
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> got;
  std::istringstream lines(run.out);
  for (std::string bytes, files, path; lines >> bytes >> files && std::getline(lines >> std::ws, path);) {
    bytes.erase(std::remove(bytes.begin(), bytes.end(), ','), bytes.end());
    got.push_back(bytes + " " + files + " " + path);
  }
  EXPECT_EQ(got, want) << run.out;
  // Plain --largest still counts a directory's own files only.
  EXPECT_EQ(RunGlimmon({"--largest", "1", "drive"}, BatchOptions(dir.path())).out, "7,000  1  drive/b/deep/er\n");
}

}  // namespace
}  // namespace glimmon::testing
