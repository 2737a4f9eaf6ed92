// glimmon --changes: a stored report against the folder listed anew or a
// second report, checked against the test's own walks of the tree before
// and after it changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "tests/batch/batch_harness.h"
#include "tests/batch/tree_oracle.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAlike = "names shown alike: matched by order";

// One line of the output as numbers and words: "+5 -1 path [alike] [new]".
using Change = std::string;

std::string Join(const std::vector<std::string>& names, const std::string& root, char sep) {
  std::string path = root;
  for (const std::string& n : names) {
    if (path.back() != sep) path += sep;
    path += ShownName(n);
  }
  return path;
}

std::string Number(intmax_t v) { return v == 0 ? "0" : (v > 0 ? "+" : "") + std::to_string(v); }

// What the lines must say, from the two walks: every directory whose own
// counts differ, that came or went; largest growth first, equal changes in
// the tree's order (these names sort alike as bytes and as the listing
// sorts them); then the totals.
std::vector<Change> Expected(const WalkedTree& before, const WalkedTree& after, const std::string& root, char sep) {
  std::map<std::vector<std::string>, int> shown_before, shown_after;  // siblings per parent and shown name
  auto key = [](std::vector<std::string> names) {
    if (!names.empty()) names.back() = ShownName(names.back());
    return names;
  };
  for (const auto& [names, c] : before) ++shown_before[key(names)];
  for (const auto& [names, c] : after) ++shown_after[key(names)];
  std::set<std::vector<std::string>> all;
  for (const auto& [names, c] : before) all.insert(names);
  for (const auto& [names, c] : after) all.insert(names);
  std::vector<std::pair<intmax_t, Change>> lines;
  intmax_t total_bytes = 0, total_files = 0;
  for (const std::vector<std::string>& names : all) {
    auto was = before.find(names), is = after.find(names);
    OwnCounts o = was == before.end() ? OwnCounts{} : was->second, n = is == after.end() ? OwnCounts{} : is->second;
    intmax_t bytes = static_cast<intmax_t>(n.bytes) - static_cast<intmax_t>(o.bytes);
    intmax_t files = static_cast<intmax_t>(n.files) - static_cast<intmax_t>(o.files);
    total_bytes += bytes;
    total_files += files;
    bool came = was == before.end(), went = is == after.end();
    if (!came && !went && bytes == 0 && files == 0) continue;
    Change line = Number(bytes) + " " + Number(files) + " " + Join(names, root, sep);
    // Only siblings under a folder in both trees are matched at all.
    std::vector<std::string> parent(names.begin(), names.end() - (names.empty() ? 0 : 1));
    bool matched_parent = !names.empty() && before.count(parent) && after.count(parent);
    if (matched_parent && (shown_before[key(names)] > 1 || shown_after[key(names)] > 1))
      line += std::string(" [") + kAlike + "]";
    if (came) line += " [new]";
    if (went) line += " [gone]";
    lines.push_back({bytes, line});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Change> out;
  for (auto& [bytes, line] : lines) out.push_back(line);
  out.push_back("Totals: " + Number(total_bytes) + " " + Number(total_files));
  return out;
}

// The program's lines in the same words; its columns are checked apart.
std::vector<Change> Parsed(const std::string& out) {
  static const std::regex line(R"(^ *([-+]?[0-9,]+) +([-+]?[0-9,]+)  (.*?)(  \((names shown alike: matched by order)\))?(  \((new|gone)\))?$)");
  static const std::regex totals(R"(^Totals:  ([-+]?[0-9,]+)  ([-+]?[0-9,]+)$)");
  auto plain = [](std::string n) {
    n.erase(std::remove(n.begin(), n.end(), ','), n.end());
    return n;
  };
  std::vector<Change> changes;
  std::istringstream in(out);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_match(text, m, totals)) {
      changes.push_back("Totals: " + plain(m[1]) + " " + plain(m[2]));
    } else if (std::regex_match(text, m, line)) {
      Change c = plain(m[1]) + " " + plain(m[2]) + " " + m[3].str();
      if (m[5].matched) c += " [" + m[5].str() + "]";
      if (m[7].matched) c += " [" + m[7].str() + "]";
      changes.push_back(c);
    } else {
      changes.push_back("unreadable line: " + text);
    }
  }
  return changes;
}

// The tree before: each change below meets one of these folders.
void MakeBefore(const fs::path& d) {
  MakeFile(d / "top", 10);
  MakeFile(d / "grow" / "f", 100);
  MakeFile(d / "shrink" / "f", 5000);
  MakeFile(d / "shrink" / "g", 100);
  MakeFile(d / "same" / "f", 7);
  MakeFile(d / "gone" / "f", 300);
  MakeFile(d / "gone" / "sub" / "f", 20);
  fs::create_directories(d / "gone" / "sub" / "empty");
  MakeFile(d / "from" / "moved" / "f", 4000);
  MakeFile(d / "from" / "moved" / "inner" / "f", 1);
  fs::create_directories(d / "to");
  MakeFile(d / "x\u2603" / "f", 10);
  MakeFile(d / "x\u2605" / "f", 20);
  fs::create_directories(d / "empty");
}

// Growth, loss, a subtree gone and one new, a folder moved, and two
// siblings that the report shows by the same name.
void ChangeTree(const fs::path& d) {
  MakeFile(d / "top", 15);
  MakeFile(d / "grow" / "big", 2000000);
  fs::remove(d / "shrink" / "f");
  fs::remove_all(d / "gone");
  fs::rename(d / "from" / "moved", d / "to" / "moved");
  MakeFile(d / "fresh" / "a" / "b" / "f", 64);
  MakeFile(d / "fresh" / "a" / "f", 3);
  fs::create_directories(d / "fresh" / "empty");
  MakeFile(d / "fresh" / "y\u2603" / "f", 9);  // alike, but new: nothing to match
  MakeFile(d / "fresh" / "y\u2605" / "f", 8);
  MakeFile(d / "x\u2603" / "more", 5);
  MakeFile(d / "x\u2605" / "zero", 0);
  fs::remove(d / "empty");
}

TEST(BatchChanges, SaysWhatChangedAsTheTreesOwnWalksDo) {
  TempDir dir;
  fs::path drive = dir.path() / "drive";
  MakeBefore(drive);
  WalkedTree before = Walk(drive);
  BatchOptions here(dir.path());
  ASSERT_EQ(RunGlimmon({"--report", "-o", "old.txt", "drive"}, here).status, 0);
  ASSERT_EQ(RunGlimmon({"--report", "--utf8", "-o", "old8.txt", "drive"}, here).status, 0);
  ChangeTree(drive);
  WalkedTree after = Walk(drive);
  ASSERT_EQ(RunGlimmon({"--report", "--utf8", "-o", "new.txt", "drive"}, here).status, 0);
  ASSERT_EQ(RunGlimmon({"--report", "-o", "new437.txt", "drive"}, here).status, 0);
  const std::vector<Change> listed = Expected(before, after, "drive", '/');
  const std::vector<Change> stored = Expected(before, after, "C:\\", '\\');
  struct Case {
    std::vector<std::string> args;
    const std::vector<Change>& want;
  };
  const Case cases[] = {
      {{"--changes", "old.txt", "drive"}, listed},
      {{"--changes=old8.txt", "drive/"}, listed},
      {{"--changes", "old.txt", "new.txt"}, stored},
      {{"--changes", "old8.txt", "new437.txt"}, stored},
  };
  for (const Case& c : cases) {
    BatchOutcome run = RunGlimmon(c.args, here);
    EXPECT_EQ(run.status, 0) << c.args[1] << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Parsed(run.out), c.want) << c.args[1] << " " << c.args.back() << ":\n" << run.out;
  }
  // Nothing changed: the totals alone.
  EXPECT_EQ(RunGlimmon({"--changes", "new.txt", "drive"}, here).out, "Totals:  0  0\n");
}

// The columns: signed and grouped, right-aligned as wide as the widest.
TEST(BatchChanges, LinesLineUpAsLargestsDo) {
  TempDir dir;
  fs::path drive = dir.path() / "drive";
  MakeFile(drive / "logs" / "a", 10);
  MakeFile(drive / "tmp" / "a", 20480);
  BatchOptions here(dir.path());
  ASSERT_EQ(RunGlimmon({"--report", "-o", "old.txt", "drive"}, here).status, 0);
  for (const char* f : {"b", "c", "d"}) MakeFile(drive / "logs" / f, 349525);
  MakeFile(drive / "logs" / "e", 1);
  fs::remove_all(drive / "tmp");
  BatchOutcome run = RunGlimmon({"--changes", "old.txt", "drive"}, here);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "+1,048,576  +4  drive/logs\n"
            "   -20,480  -1  drive/tmp  (gone)\n"
            "Totals:  +1,028,096  +3\n");
  // Without PATH, drive C: is listed, its paths from the folder it is bound to.
  BatchOutcome c = RunGlimmon({"--changes", "old.txt"}, BatchOptions(dir.path()).Env("GLIMMON_DRIVE_C", drive.string()));
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out, "+1,048,576  +4  " + drive.string() + "/logs\n   -20,480  -1  " + drive.string() +
                       "/tmp  (gone)\nTotals:  +1,028,096  +3\n");
}

// The report the interactive run left on the disk is compared in a
// terminal, where the progress on standard error is gone before the lines.
TEST(BatchChanges, TheInteractiveRunsReportAgainstTheTreeGrown) {
  TempDir dir;
  fs::path drive = dir.path() / "drive", work = dir.path() / "work";
  MakeFile(drive / "alpha" / "one", 100);
  MakeFile(drive / "beta" / "two", 5);
  fs::create_directories(work);
  PtyProgram p(GlimmonOnDrive(drive.string(), work.string()));
  ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
  p.Type("q\r");
  ASSERT_EQ(p.WaitForExit(), 0) << p.Dump();
  MakeFile(drive / "alpha" / "more", 2048);
  PtyOptions o;
  o.args = {"--changes", "GLIMMON.TXT", drive.string()};
  o.cwd = work.string();
  o.unset = {"COMSPEC", "GLIMMON_DRIVE_C"};
  PtyProgram q(o);
  ASSERT_EQ(q.WaitForExit(), 0) << q.Dump();
  EXPECT_EQ(q.RowText(1), "+2,048  +1  " + drive.string() + "/alpha") << q.Dump();
  EXPECT_EQ(q.RowText(2), "Totals:  +2,048  +1") << q.Dump();
  EXPECT_EQ(q.RowText(3), "") << q.Dump();
}

// Siblings shown alike pair off in their order, whatever their real
// names: with the first of two gone, the one left is matched with it.
TEST(BatchChanges, NamesShownAlikePairOffInTheirOrder) {
  TempDir dir;
  fs::path drive = dir.path() / "drive";
  MakeFile(drive / "x\u2603" / "f", 10);
  MakeFile(drive / "x\u2605" / "f", 20);
  BatchOptions here(dir.path());
  ASSERT_EQ(RunGlimmon({"--report", "-o", "old.txt", "drive"}, here).status, 0);
  fs::remove_all(drive / "x\u2603");
  BatchOutcome run = RunGlimmon({"--changes", "old.txt", "drive"}, here);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "+10   0  drive/x?  (names shown alike: matched by order)\n"
            "-20  -1  drive/x?  (names shown alike: matched by order)  (gone)\n"
            "Totals:  -10  -1\n");
}

}  // namespace
}  // namespace glimmon::testing
