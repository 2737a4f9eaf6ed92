// A report file that cannot be created: the failure is reported once, with
// the writer's stage, the rest of the report is abandoned, and the screen
// says that no report was written and why instead of "Finished!".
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
    g.machine.console.Window(4, 25);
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

void ExpectReportedOnceAndAbandoned(const InProcess& ip, const std::vector<Failure>& failures, int create_error,
                                    const std::string& reason) {
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].error, create_error);
  EXPECT_EQ(failures[0].stage, 60);
  EXPECT_TRUE(ScreenHas(ip, "Error " + std::string(create_error < 10 ? " " : "") + " " +
                                std::to_string(create_error) + "  in line  60 Pausing 5 seconds."));
  int row = 1;
  while (row < 25 && ip.Row(row) != "The report GLIMMON.TXT was not written: " + reason + ".") ++row;
  ASSERT_LT(row, 25) << "no message that the report was not written";
  EXPECT_EQ(ip.Row(row + 1), "Any earlier GLIMMON.TXT was left as it was.");
  EXPECT_EQ(ip.Row(row + 2), "");
  EXPECT_FALSE(ScreenHas(ip, "Finished!"));
  EXPECT_EQ(ip.speaker.played.size(), 0u);
  EXPECT_FALSE(ip.g.ReportWritten);
}

TEST(UnwritableReport, DirectoryInTheWay) {
  InProcess ip;
  std::filesystem::create_directory(ip.dir.path() / "GLIMMON.TXT");
  std::vector<Failure> failures = WriteRecordingFailures(ip);
  ExpectReportedOnceAndAbandoned(ip, failures, kPathFileAccessError, "GLIMMON.TXT is not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(ip.dir.path() / "GLIMMON.TXT"));
}

TEST(UnwritableReport, DeletedFolder) {
  InProcess ip;
  std::filesystem::remove_all(ip.dir.path());
  std::vector<Failure> failures = WriteRecordingFailures(ip);
  ExpectReportedOnceAndAbandoned(ip, failures, kFileNotFound, "No such file or directory");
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
  ExpectReportedOnceAndAbandoned(ip, failures, kPermissionDenied, "Permission denied");
  EXPECT_FALSE(ip.dir.Exists("GLIMMON.TXT"));
}

}  // namespace
}  // namespace glimmon::testing
