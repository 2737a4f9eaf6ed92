// Printer faults go through the recovery: "Out of paper!" for a full
// device, "Printer problem!" for a port nobody answers; Enter sends the
// failed piece again whole, ESC ends the program with status 0.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/present_print/print_fixture.h"
#include "tests/support/scripted_files.h"

namespace glimmon::testing {
namespace {

constexpr const char* kFifo = "printer.fifo";  // inside the test's own directory
constexpr const char* kCorrect =
    "Correct the problem and press Enter to continue, or press ESC to quit...";

// The reading end of the printer FIFO, as a print server would hold it.
class FifoReader {
 public:
  void Attach() {
    fd_ = ::open(kFifo, O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd_, 0);
  }
  // Takes what has arrived; with `leave`, closes the reading end after it.
  std::string Take(bool leave = false) {
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    if (leave) {
      ::close(fd_);
      fd_ = -1;
    }
    return got;
  }
  ~FifoReader() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_ = -1;
};

class PrinterFault : public ::testing::Test {
 protected:
  // Rows of the recovery's printer prompt, checked where `message` stands.
  void ExpectPrompt(const InProcess& p, const std::string& message, const std::string& window) {
    int row = FindRow(p, message);
    ASSERT_GT(row, 0) << window;
    EXPECT_EQ(p.Row(row), message);
    EXPECT_EQ(p.At(row, 1).fg, 15);
    EXPECT_EQ(p.Row(row + 1), "");
    EXPECT_EQ(p.Row(row + 2), kCorrect);
    EXPECT_EQ(p.At(row + 2, 1).fg, 7);
  }
};

TEST_F(PrinterFault, EscAtThePromptEndsWithStatusZeroWhateverWasPrinting) {
  struct Case {
    const char* binding;
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"/dev/full", "g\r", "Out of paper!"},
      {"/dev/full", "a\r", "Out of paper!"},
      {"/dev/full", "test\r", "Out of paper!"},
      {"/dev/full", "epson\r", "Out of paper!"},
      {kFifo, "g\r", "Printer problem!"},
      {kFifo, "test\r", "Printer problem!"},
      {kFifo, "hp\r", "Printer problem!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.binding) + " " + c.keys);
    InProcess p(c.binding);
    ASSERT_EQ(::mkfifo(kFifo, 0600), 0);
    PlaceReport(p, ReportFixture("small.txt"), 58);
    // Letters and arrows do nothing at the prompt; only ESC ends it.
    p.keys.Type(std::string(c.keys) + "x");
    p.keys.Press(ExtendedKey(scan::kDown));
    p.keys.Esc();
    EXPECT_EQ(RunPrintMenu(p), 0);
    ExpectPrompt(p, c.message, WindowText(p));
    EXPECT_TRUE(p.dir.Exists("GLIMMON.TXT"));
  }
}

// A printer bound to the report itself (by its name or through a link)
// would print the report into itself: a printer problem, and the report
// stays as it was.
TEST_F(PrinterFault, APrinterThatIsTheReportItselfIsAPrinterProblem) {
  for (const char* binding : {"GLIMMON.TXT", "report.lnk"}) {
    for (const char* keys : {"g\r", "test\r"}) {
      SCOPED_TRACE(std::string(binding) + " " + keys);
      InProcess p(binding);
      const std::string report = ReportFixture("small.txt");
      PlaceReport(p, report, 58);
      std::filesystem::create_symlink("GLIMMON.TXT", "report.lnk");
      p.keys.Type(keys);
      p.keys.Esc();
      EXPECT_EQ(RunPrintMenu(p), 0);
      ExpectPrompt(p, "Printer problem!", WindowText(p));
      EXPECT_TRUE(p.dir.Read("GLIMMON.TXT") == report) << "the report is unchanged";
    }
  }
}

TEST_F(PrinterFault, OutOfPaperRetriesOnEnterWithoutClearingTheWindow) {
  InProcess p("/dev/full");
  PlaceReport(p, ReportFixture("small.txt"), 58);
  p.keys.Type("g\r\r\x1b");
  ASSERT_EQ(RunPrintMenu(p), 0);
  int first = FindRow(p, "Out of paper!");
  ASSERT_GT(first, 0) << WindowText(p);
  // The prompt ends its line first, so one empty row stands between them.
  EXPECT_EQ(p.Row(first + 4), "Out of paper!") << "the retry failed again below the first";
  EXPECT_GT(FindRow(p, "Printing (Press ESC"), 0) << "nothing was cleared";
}

TEST_F(PrinterFault, AReaderAttachedBeforeEnterGetsTheWholePrintoutAndTheWindowIsCleared) {
  InProcess p(kFifo);
  ASSERT_EQ(::mkfifo(kFifo, 0600), 0);
  PlaceReport(p, ReportFixture("small.txt"), 58);
  FifoReader reader;
  std::string at_prompt, after_retry;
  p.keys.Type("g\r");
  p.keys.Do([&] {
    at_prompt = WindowText(p);
    reader.Attach();
  });
  p.keys.Enter();
  // The first poll of the printing after the retried line.
  p.keys.Do([&] { after_retry = WindowText(p); });
  ASSERT_EQ(RunPrintMenu(p), -1);
  EXPECT_NE(at_prompt.find("Printer problem!\n\n" + std::string(kCorrect)), std::string::npos)
      << at_prompt;
  EXPECT_EQ(after_retry, std::string(22, '\n')) << "cleared before the retry";
  EXPECT_EQ(reader.Take(), ExpectedPrintout("small_g.prn"));
}

TEST_F(PrinterFault, AReaderThatGoesAwayMidwayIsAPrinterProblemAndTheLineGoesOutAgain) {
  InProcess p(kFifo);
  ASSERT_EQ(::mkfifo(kFifo, 0600), 0);
  PlaceReport(p, ReportFixture("small.txt"), 58);
  FifoReader first, second;
  first.Attach();
  std::string before, prompt;
  // After the second line the print server takes what it has and leaves;
  // the third line finds nobody.
  p.keys.Type("g\r" "x");
  p.keys.Do([&] { before = first.Take(true); });
  p.keys.Type("y");
  p.keys.Do([&] {
    prompt = WindowText(p);
    second.Attach();
  });
  p.keys.Enter();
  ASSERT_EQ(RunPrintMenu(p), -1);
  EXPECT_NE(prompt.find("Printer problem!"), std::string::npos) << prompt;
  const std::string expected = ExpectedPrintout("small_g.prn");
  std::string after = second.Take();
  EXPECT_EQ(before + after, expected);
  EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 2);
}

// A read of the report that fails while printing is reported once with the
// print menu's stage; the printout holds what was read before it, no line
// twice, and ends its sheet.
TEST(PrintReadBack, AReadFailingMidwayIsReportedAndThePrintoutEndsThere) {
  const struct {
    const char* what;
    size_t first_read;
    std::string printed;  // the report whose clean printout it equals
  } cases[] = {
      {"between two lines", 45, NumberedReport(3)},
      {"inside a line, which prints empty", 50, NumberedReport(3) + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected;
    {
      InProcess clean;
      PlaceReport(clean, c.printed, 76);
      clean.keys.Type("g\r");
      ASSERT_EQ(RunPrintMenu(clean), -1);
      expected = clean.PrinterOutput();
    }
    InProcess p;
    PlaceReport(p, NumberedReport(10), 76);
    ScriptedFiles files;
    files.Script(FileCall::kRead, 1, {Short(c.first_read), Fail(EIO)});
    p.keys.Type("g\r");
    std::vector<std::pair<int, int>> failures;
    ASSERT_EQ(p.Run([&](Glimmon& g) {
      ArmRecovery([&](int error, int stage) {
        failures.emplace_back(error, stage);
        return RecoverFromError(g, error, stage);
      });
      DrawScreenFrame(g);
      PrintMenu(g);
    }), -1);
    EXPECT_EQ(failures, (std::vector<std::pair<int, int>>{{kDeviceIoError, 100}}));
    EXPECT_EQ(p.PrinterOutput(), expected);
  }
}

}  // namespace
}  // namespace glimmon::testing
