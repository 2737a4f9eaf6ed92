// glimmon --changes refuses what it cannot compare: a file that is no
// whole report, and counts too large for any comparison to hold.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/batch/batch_harness.h"
#include "tests/support/dos_listing.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// Counts past 64 bits are compared exactly; a count or a sum that no
// comparison can hold is refused, naming the report.
TEST(BatchChanges, CountsPast64BitsCompareAndTooLargeOnesAreRefused) {
  TempDir dir;
  // A listing no drive can make, from a stand-in interpreter.
  auto report = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& dirs) {
    // Header and summary come in pairs, with 0 files each. The grand total says 0 bytes whatever
    // the directories hold, so it cannot be the source of the sums checked below.
    std::vector<std::string> lines = {dos::Volume("BIG")};
    for (const auto& [path, bytes] : dirs) lines.insert(lines.end(), {dos::Header(path), dos::Summary(0, bytes)});
    lines.insert(lines.end(), {dos::TotalHeading(), dos::Summary(0, "0"), dos::Free()});
    const std::string listing = dos::Join(lines);
    FixtureInterpreter fixture(dir.path() / ("fixture-" + name), "", FixtureInterpreter::Dir::kWrites, listing);
    BatchOutcome run = RunGlimmon({"--report", "-o", name}, BatchOptions(dir.path()).Env("COMSPEC", fixture.Path()));
    EXPECT_EQ(run.status, 0) << name << run.err;
  };
  // 38 digits are the most a count may have; long.txt puts a 1 before these nines and so has 39.
  const std::string nines(38, '9');
  // PAST goes from 2^64 - 1 to 2^64, where unsigned 64-bit arithmetic would wrap to 0. HUGE
  // changes only in the last of its 24 digits, a step that a double would round away.
  report("old.txt", {{"", "5"}, {"HUGE", "123456789012345678901234"}, {"PAST", "18446744073709551615"}});
  report("new.txt", {{"", "5"}, {"HUGE", "123456789012345678901235"}, {"PAST", "18446744073709551616"},
                     {"MOST", nines}});
  report("long.txt", {{"", "5"}, {"LONG", "1" + nines}});
  // Each count is within the limit, but together they make about 2 x 10^38, more than a signed
  // 128-bit integer holds (about 1.7 x 10^38).
  report("sum.txt", {{"", nines}, {"MORE", nines}});
  BatchOutcome run = RunGlimmon({"--changes", "old.txt", "new.txt"}, BatchOptions(dir.path()));
  EXPECT_EQ(run.status, 0) << run.err;
  // MOST is new, so its whole count is growth, and the total is (10^38 - 1) + 1 + 1 = 10^38 + 1: a
  // total may have 39 digits though a count may not. The root stays at 5 and gets no line; HUGE
  // and PAST tie at +1 and keep the tree's order.
  EXPECT_EQ(run.out,
            "+99,999,999,999,999,999,999,999,999,999,999,999,999  0  C:\\MOST  (new)\n"
            "                                                 +1  0  C:\\HUGE\n"
            "                                                 +1  0  C:\\PAST\n"
            "Totals:  +100,000,000,000,000,000,000,000,000,000,000,000,001  0\n");
  for (const auto& [file, err] : std::vector<std::pair<std::string, std::string>>{
           {"long.txt", "glimmon: long.txt: the count of LONG is no number of at most 38 digits, so it cannot be compared\n"},
           {"sum.txt", "glimmon: sum.txt: its counts add up to more than can be compared\n"}}) {
    BatchOutcome refused = RunGlimmon({"--changes", "old.txt", file}, BatchOptions(dir.path()));
    EXPECT_EQ(refused.status, 1) << file;
    EXPECT_EQ(refused.err, err);
    EXPECT_EQ(refused.out, "");
  }
}

// A file that is no report, or is cut short, is named with what is wrong,
// on one line; nothing goes to standard output and nothing is listed.
TEST(BatchChanges, AFileThatIsNoWholeReportIsRefused) {
  TempDir dir;
  fs::path drive = dir.path() / "drive";
  MakeFile(drive / "a" / "f", 10);
  // The locked.txt case runs as another user, who must be able to enter this folder. Otherwise
  // "Permission denied" could come from the folder instead of the file's own mode.
  fs::permissions(dir.path(), fs::perms(0755));
  BatchOptions here(dir.path());
  ASSERT_EQ(RunGlimmon({"--report", "-o", "old.txt", "drive"}, here).status, 0);
  const std::string report = ReadFile(dir.path() / "old.txt");
  dir.Write("letter.txt", "Dear reader,\r\nthis is no report.\r\n");
  // Keeps everything up to and including the line end before "Totals:", so the last line left is
  // whole and the missing totals are the only thing wrong.
  dir.Write("cut.txt", report.substr(0, report.rfind('\n', report.find("Totals:")) + 1));
  dir.Write("locked.txt", report);
  // The content is a whole report, so only the mode can cause the refusal. It does not stop the
  // owner or root, which is why this case alone runs as nobody.
  fs::permissions(dir.path() / "locked.txt", fs::perms(0600));
  // The link leads to a good report, which shows that the link itself is refused, not what it
  // points to.
  fs::create_symlink("old.txt", dir.path() / "link.txt");
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0666), 0);
  struct Case {
    std::vector<std::string> args;
    bool as_nobody;
    std::string err;
  };
  // A bad file is tried in either place, beside an argument that is fine. A folder is accepted
  // second but not first, hence the last case with the two swapped.
  const Case cases[] = {
      {{"--changes", "letter.txt", "drive"}, false,
       "glimmon: letter.txt: no GLIMMON report: it does not begin with GLIMMON's title line\n"},
      {{"--changes", "cut.txt", "drive"}, false, "glimmon: cut.txt: cut short: no totals line\n"},
      {{"--changes", "old.txt", "cut.txt"}, false, "glimmon: cut.txt: cut short: no totals line\n"},
      {{"--changes", "locked.txt", "drive"}, true, "glimmon: locked.txt: cannot read it: Permission denied\n"},
      {{"--changes", "none.txt", "drive"}, false, "glimmon: none.txt: cannot read it: No such file or directory\n"},
      {{"--changes", "link.txt", "drive"}, false, "glimmon: link.txt: is a symbolic link, not a report\n"},
      {{"--changes", "fifo", "drive"}, false, "glimmon: fifo: is not a regular file, so not a report\n"},
      {{"--changes", "old.txt", "fifo"}, false, "glimmon: fifo: is not a regular file, so not a report\n"},
      {{"--changes", "drive", "old.txt"}, false, "glimmon: drive: is a folder, not a report\n"},
  };
  for (const Case& c : cases) {
    BatchOutcome run = RunGlimmon(c.args, BatchOptions(dir.path()).AsNobody(c.as_nobody));
    // The messages index args[1] and args[2], so every case needs three arguments; the
    // --changes=FILE form would leave only two.
    EXPECT_EQ(run.status, 1) << c.args[1] << " " << c.args[2];
    EXPECT_EQ(run.err, c.err) << c.args[1] << " " << c.args[2];
    EXPECT_EQ(run.out, "") << c.args[1] << " " << c.args[2];
  }
}

}  // namespace
}  // namespace glimmon::testing
