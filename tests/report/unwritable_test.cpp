// A report file that cannot be written: every failed step is reported once,
// with the stage of the code that failed, and the program goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/report_writer.h"
#include "tests/report/report_fixture.h"
#include "tests/support/as_nobody.h"
#include "tests/support/inprocess.h"
#include "tests/support/pipe_run.h"

namespace glimmon::testing {
namespace {

struct Failure {
  int error, stage;
};

// The worked tree of eight directories: a report of 20 lines, the last
// three written by the separator.
Drive EightDirectories() {
  Drive d;
  d.total_bytes = "4627022";
  d.total_files = 164;
  d.branches = {{"C:\\", "12345", 5},      {"├───DOS", "2345678", 98}, {"├───UTIL", "0", 0},
                {"│   ├───ARC", "45678", 12}, {"│   └───ZIP", "100", 1},    {"│       └───OLD", "1000", 2},
                {"└───WORK", "987654", 43}, {"    └───LETTERS", "1234567", 3}};
  return d;
}

// Runs the writer with every failure recorded on its way to the recovery.
std::vector<Failure> WriteRecordingFailures(InProcess& ip) {
  std::vector<Failure> failures;
  EXPECT_EQ(ip.Run([&](Glimmon& g) {
    ArmRecovery([&](int error, int stage) {
      failures.push_back({error, stage});
      return RecoverFromError(g, error, stage);
    });
    g.m.console.Window(4, 25);
    Fill(g, EightDirectories());
    WriteReport(g);
  }), -1);
  return failures;
}

bool ScreenHas(const InProcess& ip, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (ip.Row(row).find(text) != std::string::npos) return true;
  return false;
}

// One failure to create the file, then one per line: 17 in the writer and
// the separator's 3; each shown by the generic report; then the writer
// finishes as usual.
void ExpectEveryWriteReported(const InProcess& ip, const std::vector<Failure>& failures, int create_error) {
  ASSERT_EQ(failures.size(), 21u);
  EXPECT_EQ(failures[0].error, create_error);
  EXPECT_EQ(failures[0].stage, 60);
  for (size_t i = 1; i < failures.size(); ++i) {
    EXPECT_EQ(failures[i].error, kBadFileNumber) << "failure " << i;
    EXPECT_EQ(failures[i].stage, i < 18 ? 60 : 90) << "failure " << i;
  }
  EXPECT_TRUE(ScreenHas(ip, "Error  52  in line  90 Pausing 5 seconds. Write down the Error number!"));
  EXPECT_EQ(ip.Row(25), "");
  EXPECT_EQ(ip.Row(24), "Finished!");
  EXPECT_EQ(ip.speaker.played.size(), 1u);
  EXPECT_EQ(ReportWidth(ip.g), 43);
}

TEST(UnwritableReport, DirectoryInTheWay) {
  InProcess ip;
  std::filesystem::create_directory(ip.dir.path() / "GLIMMON.TXT");
  std::vector<Failure> failures = WriteRecordingFailures(ip);
  ExpectEveryWriteReported(ip, failures, kPathFileAccessError);
  EXPECT_TRUE(std::filesystem::is_directory(ip.dir.path() / "GLIMMON.TXT"));
}

// Root may write into a read-only folder: as root the test runs itself
// again as an ordinary user.
bool RanAsOrdinaryUser() {
  if (::geteuid() != 0) return false;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args = {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
  DropToNobody(program, args);
  PipeOptions options;
  options.cwd = std::filesystem::temp_directory_path().string();
  PipeOutcome run = RunWithoutTerminal(program, args, options);
  EXPECT_EQ(run.status, 0) << "as an ordinary user:\n" << run.out << run.err;
  return true;
}

TEST(UnwritableReport, ReadOnlyFolder) {
  if (RanAsOrdinaryUser()) return;
  InProcess ip;
  std::filesystem::permissions(ip.dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::vector<Failure> failures = WriteRecordingFailures(ip);
  ExpectEveryWriteReported(ip, failures, kPermissionDenied);
  EXPECT_FALSE(ip.dir.Exists("GLIMMON.TXT"));
}

}  // namespace
}  // namespace glimmon::testing
