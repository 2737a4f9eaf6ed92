// The report writer on a scripted file port, through the program's own
// recovery: a disk that fills while the report is written is reported once
// with the writer's stage, the report of an earlier run stays as it was, no
// fresh file is left and the screen says so instead of "Finished!"; a
// recovery that retries gets the whole report once.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "report/report_writer.h"
#include "tests/report/report_fixture.h"
#include "tests/support/inprocess.h"
#include "tests/support/scripted_files.h"

namespace glimmon::testing {
namespace {

using Failures = std::vector<std::pair<int, int>>;  // error, stage

const std::string kOld = "the report of an earlier run\r\n";

// The root and `count` directories below it: about 40 bytes a report line,
// so that 4,000 make a report of several writes.
Drive Flat(int count) {
  Drive d;
  d.total_bytes = "123456789";
  d.total_files = count;
  d.branches.push_back({"C:\\", "0", 0});
  for (int i = 1; i <= count; ++i)
    d.branches.push_back({(i < count ? "├───D" : "└───D") + std::to_string(i), std::to_string(i * 1000), 1});
  return d;
}

// Writes the report of `drive`; each failure is recorded and then decided
// by `decide` (the program's recovery unless a test says otherwise).
Failures WriteRecording(InProcess& ip, const Drive& drive,
                        std::function<RecoveryAction(Glimmon&, int, int)> decide = RecoverFromError) {
  Failures failures;
  EXPECT_EQ(ip.Run([&](Glimmon& g) {
    ArmRecovery([&](int error, int stage) {
      failures.emplace_back(error, stage);
      return decide(g, error, stage);
    });
    g.machine.console.Window(4, 25);
    Fill(g, drive);
    WriteReport(g);
  }), -1);
  return failures;
}

// The screen's rows end to end: a message that wraps is found whole.
bool ScreenHas(const InProcess& ip, const std::string& text) {
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += ip.Row(row);
  return screen.find(text) != std::string::npos;
}

// Disk full at the first write, after a short one, and at the second of
// several: each time one report, the old file untouched.
TEST(ReportFileFaults, ADiskThatFillsIsReportedOnceAndTheEarlierReportStays) {
  const struct {
    const char* what;
    int directories, nth;
    std::vector<FileAnswer> answers;
  } cases[] = {
      {"the one write of a short report", 8, 1, {Fail(ENOSPC)}},
      {"a short write, then nothing more fits", 8, 1, {Short(100), Fail(ENOSPC)}},
      {"the second of several writes", 4000, 2, {Fail(ENOSPC)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InProcess ip;
    ip.dir.Write("GLIMMON.TXT", kOld);
    ScriptedFiles files;
    files.Script(FileCall::kWrite, c.nth, c.answers);
    EXPECT_EQ(WriteRecording(ip, Flat(c.directories)), (Failures{{kDiskFull, 60}}));
    EXPECT_TRUE(ScreenHas(ip, "Error  61  in line  60 Pausing 5 seconds. Write down the Error number!"));
    EXPECT_FALSE(ScreenHas(ip, "Finished!"));
    EXPECT_TRUE(ScreenHas(ip, "The report GLIMMON.TXT was not written: No space left on device."));
    EXPECT_EQ(ip.dir.Read("GLIMMON.TXT"), kOld);
    EXPECT_EQ(HiddenNames(ip.dir.path()), std::vector<std::string>{});
  }
}

// Fail the second write twice, then let it through: the report is the one
// a run without failures writes, every line of it once.
TEST(ReportFileFaults, AWriteRetriedTwiceGivesTheWholeReportOnce) {
  std::string clean;
  int64_t clean_lines = 0;
  {
    InProcess ip;
    EXPECT_EQ(WriteRecording(ip, Flat(4000)), Failures{});
    clean = ip.dir.Read("GLIMMON.TXT");
    clean_lines = ip.g.ReportLines;
  }
  ASSERT_GT(clean.size(), 2u << 16);  // three writes at least
  InProcess ip;
  ip.dir.Write("GLIMMON.TXT", kOld);
  ScriptedFiles files;
  files.Script(FileCall::kWrite, 2, {Short(1234), Fail(ENOSPC), Fail(ENOSPC)});
  auto retry = [](Glimmon&, int, int) { return RecoveryAction::Retry; };
  EXPECT_EQ(WriteRecording(ip, Flat(4000), retry), (Failures{{kDiskFull, 60}, {kDiskFull, 60}}));
  EXPECT_TRUE(ip.dir.Read("GLIMMON.TXT") == clean);
  EXPECT_EQ(ip.g.ReportLines, clean_lines);
  EXPECT_TRUE(ip.g.ReportWritten);
  EXPECT_EQ(HiddenNames(ip.dir.path()), std::vector<std::string>{});
}

// The new report cannot take the old one's place: reported, the old one
// stays, the fresh file goes.
TEST(ReportFileFaults, AReportThatCannotBePutInPlaceLeavesTheEarlierOne) {
  InProcess ip;
  ip.dir.Write("GLIMMON.TXT", kOld);
  ScriptedFiles files;
  files.Script(FileCall::kRename, 1, {Fail(EACCES)});
  EXPECT_EQ(WriteRecording(ip, Flat(8)), (Failures{{kPermissionDenied, 60}}));
  EXPECT_FALSE(ip.g.ReportWritten);
  EXPECT_EQ(ip.dir.Read("GLIMMON.TXT"), kOld);
  EXPECT_EQ(HiddenNames(ip.dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace glimmon::testing
