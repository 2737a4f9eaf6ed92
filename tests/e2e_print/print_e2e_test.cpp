// Printing in the real terminal: the glimmon binary scans a small folder
// tree through the bundled interpreter, and the test enters the print menu
// and reads what reached the printer binding.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

const std::string kMenuPrompt = "Print it to Screen or Printer, or Quit (S,P, or Q)?";
const std::string kPrintPrompt = "Enter one of the above commands...";
const std::string kKillLine = "=======================" " PRINTING KILLED BY OPERATOR =" "=======================";

// GLIMMON run on a folder tree of `subdirs` directories below the root, up
// to its print menu, printing to `binding` (a path below the test folder
// unless it starts with "|" or "/").
class PrintSession {
 public:
  PrintSession(int subdirs, const std::string& binding) {
    fs::path drive = dir.path() / "drive";
    fs::create_directories(dir.path() / "work");
    dir.Write("drive/README.TXT", "hello\r\n");
    for (int i = 1; i <= subdirs; ++i) {
      std::string name = "drive/DIR" + std::to_string(10000 + i).substr(1);
      dir.Write(name + "/DATA.BIN", std::string(static_cast<size_t>(i), 'x'));
    }
    PtyOptions o = GlimmonOnDrive(drive.string(), (dir.path() / "work").string());
    o.env.emplace_back("GLIMMON_PRINTER", binding.empty() || binding[0] == '|' || binding[0] == '/'
                                              ? binding
                                              : (dir.path() / binding).string());
    program = std::make_unique<PtyProgram>(o);
    if (!ScanDriveC(p())) return;
    p().Type("p\r");
    ready = p().WaitForText(kPrintPrompt);
  }
  PtyProgram& p() { return *program; }

  // GLIMMON.TXT's lines without their CR LF.
  std::vector<std::string> ReportLines() const {
    std::string text = dir.Read("work/GLIMMON.TXT");
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // Waits until the file printer `name` holds a printout's closing form feed.
  bool WaitForPrintout(const std::string& name) {
    return p().WaitUntil([&] {
      std::string out = dir.Read(name);
      return !out.empty() && out.back() == '\f';
    });
  }

  TempDir dir;
  std::unique_ptr<PtyProgram> program;
  bool ready = false;
};

// A report of fewer than 59 lines with width of 76 or less: the margin of
// three blanks, every line as read, one form feed.
std::string OneSheet(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 76u) << line;
    out += "   " + line + "\r\n";
  }
  EXPECT_LT(lines.size(), 59u);
  return out + "\f";
}

std::string Stamp(std::time_t t, const char* format) {
  char buf[32];
  std::strftime(buf, sizeof buf, format, std::localtime(&t));
  return buf;
}

TEST(PrintingInTheTerminal, GPrintsTheReportFileAndTheMenuComesBack) {
  PrintSession s(3, "printer.out");
  ASSERT_TRUE(s.ready) << s.p().Dump();
  s.p().Type("g\r");
  ASSERT_TRUE(s.p().WaitForText(kMenuPrompt)) << s.p().Dump();
  EXPECT_EQ(s.dir.Read("printer.out"), OneSheet(s.ReportLines()));
  s.p().Type("q\r");
  EXPECT_EQ(s.p().WaitForExit(), 0) << s.p().Dump();
}

TEST(PrintingInTheTerminal, ASpoolerCommandReceivesThePrintout) {
  PrintSession s(3, "|cat > spooled.prn");
  ASSERT_TRUE(s.ready) << s.p().Dump();
  s.p().Type("G\r");
  ASSERT_TRUE(s.p().WaitForText(kMenuPrompt)) << s.p().Dump();
  EXPECT_EQ(s.dir.Read("work/spooled.prn"), OneSheet(s.ReportLines()));
  s.p().Type("q\r");
  EXPECT_EQ(s.p().WaitForExit(), 0);
}

TEST(PrintingInTheTerminal, TheTestPageIsDatedAtTheMomentOfPrinting) {
  PrintSession s(1, "printer.out");
  ASSERT_TRUE(s.ready) << s.p().Dump();
  std::time_t before = std::time(nullptr);
  s.p().Type("test\r");
  ASSERT_TRUE(s.p().WaitForText("When the printer stops, please read the sample page, then press Enter...", 9))
      << s.p().Dump();
  ASSERT_TRUE(s.WaitForPrintout("printer.out"));
  std::time_t after = std::time(nullptr);
  std::string out = s.dir.Read("printer.out");
  std::string heading = out.substr(2, out.find("\r\n", 2) - 2);
  // The program's clock rounds half a second and more up to the next
  // second: printed at 12:00:59.5, the page says 12:01.
  std::vector<std::string> allowed;
  for (std::time_t t : {before, after, after + 1})
    allowed.push_back("     GLIMMON PRINTER TEST, " + Stamp(t, "%m-%d-%Y %H:%M"));
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), heading), allowed.end())
      << heading << "\nnot one of\n" << allowed[0] << "\n" << allowed[2];
  EXPECT_EQ(s.p().RowText(5), "Testing the printer with graphic characters...");
  s.p().Type("\r");
  ASSERT_TRUE(s.p().WaitForText("Prepare the printer for printing, then enter:")) << s.p().Dump();
  s.p().Type("q\r");
  ASSERT_TRUE(s.p().WaitForText(kMenuPrompt)) << s.p().Dump();
}

// Keys typed ahead are taken one per printed line: two letters, then ESC
// (alone: ESC with a character after it is the Alt key), stop the printing
// after the third line.
TEST(PrintingInTheTerminal, KeysTypedAheadDelayTheStopByOneLineEach) {
  PrintSession s(3, "printer.out");
  ASSERT_TRUE(s.ready) << s.p().Dump();
  s.p().Type("g\rab\x1b");
  ASSERT_TRUE(s.p().WaitForText("Printing has been killed!")) << s.p().Dump();
  s.p().Type("z");
  std::vector<std::string> lines = s.ReportLines();
  ASSERT_GT(lines.size(), 3u);
  std::string expected;
  for (int i = 0; i < 3; ++i) expected += "   " + lines[i] + "\r\n";
  expected += "\r\n   " + kKillLine + "\r\n\f";
  EXPECT_EQ(s.dir.Read("printer.out"), expected);
  EXPECT_TRUE(s.p().WaitForText("Press Enter to continue... z")) << s.p().Dump();
  s.p().Type("\r");
  ASSERT_TRUE(s.p().WaitForText(kMenuPrompt)) << s.p().Dump();
  s.p().Type("q\r");
  EXPECT_EQ(s.p().WaitForExit(), 0);
}

// A printer that reads only when told to: a process that holds the FIFO
// open for reading (and for writing, so that it never meets an end of file
// between printouts) and, once told to go, copies what arrives into a file.
class SlowFifoPrinter {
 public:
  SlowFifoPrinter(const std::string& fifo, const std::string& file) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    const char* fifo_name = fifo.c_str();
    const char* file_name = file.c_str();
    pid_ = ::fork();
    if (pid_ == 0) {
      int in = ::open(fifo_name, O_RDONLY | O_NONBLOCK);
      int keep = ::open(fifo_name, O_WRONLY);
      int out = ::open(file_name, O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (in < 0 || keep < 0 || out < 0) ::_exit(1);
      ::fcntl(in, F_SETFL, 0);
      char c = 'r';
      if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(1);
      char buffer[4096];
      for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;)
        if (::write(out, buffer, static_cast<size_t>(n)) != n) ::_exit(1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c;
    opened_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;  // it has the FIFO open
    ::close(ready[0]);
    go_ = go[1];
  }
  ~SlowFifoPrinter() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (go_ >= 0) ::close(go_);
  }
  bool Opened() const { return opened_; }
  void Go() {
    char c = 'g';
    EXPECT_EQ(::write(go_, &c, 1), 1);
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool opened_ = false;
};

// ESC pressed while a long report prints: what went out is the start of
// the full printout, cut after a whole line, then the kill line.
TEST(PrintingInTheTerminal, EscWhilePrintingStopsAfterTheCurrentLine) {
  // The report (well over a pipe's 64 KiB) is still being sent when ESC
  // arrives, because the printer reads nothing until after it.
  TempDir out;
  const std::string fifo = (out.path() / "lp").string(), file = (out.path() / "printer.out").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PrintSession s(3000, fifo);
  ASSERT_TRUE(s.ready) << s.p().Dump();
  std::string full;
  {
    SlowFifoPrinter printer(fifo, file);
    ASSERT_TRUE(printer.Opened());
    printer.Go();
    s.p().Type("g\r");
    ASSERT_TRUE(s.p().WaitForText(kMenuPrompt)) << s.p().Dump();
    s.p().WaitUntil([&] {
      full = out.Read("printer.out");
      return !full.empty() && full.back() == '\f';
    });
  }
  ASSERT_FALSE(full.empty());
  ASSERT_EQ(full.back(), '\f');
  fs::remove(file);

  s.p().Type("p\r");
  ASSERT_TRUE(s.p().WaitForText(kPrintPrompt)) << s.p().Dump();
  SlowFifoPrinter printer(fifo, file);
  ASSERT_TRUE(printer.Opened());
  s.p().Type("g\r");
  ASSERT_TRUE(s.p().WaitForText("Printing (Press ESC to kill the printing)...")) << s.p().Dump();
  s.p().Press(NamedKey::kEsc);
  printer.Go();
  ASSERT_TRUE(s.p().WaitForText("Printing has been killed!")) << s.p().Dump();
  EXPECT_EQ(s.p().Foreground(s.p().Cursor().first - 2, 1), 14) << s.p().Dump();
  const std::string tail = "\r\n\r\n   " + kKillLine + "\r\n\f";
  std::string killed;
  s.p().WaitUntil([&] {
    killed = out.Read("printer.out");
    return killed.size() >= tail.size() && killed.back() == '\f';
  });
  ASSERT_GT(killed.size(), tail.size());
  ASSERT_EQ(killed.substr(killed.size() - tail.size()), tail);
  size_t cut = killed.size() - tail.size() + 2;  // after the last printed line
  EXPECT_LT(cut, full.size() - 1) << "stopped before the end";
  EXPECT_EQ(killed.substr(0, cut), full.substr(0, cut));
  s.p().Type("\r");
  ASSERT_TRUE(s.p().WaitForText(kMenuPrompt)) << s.p().Dump();
  s.p().Type("q\r");
  EXPECT_EQ(s.p().WaitForExit(), 0);
}

TEST(PrinterFaultsInTheTerminal, AFullDeviceIsOutOfPaperAndEscEndsWithStatusZero) {
  PrintSession s(3, "/dev/full");
  ASSERT_TRUE(s.ready) << s.p().Dump();
  s.p().Type("g\r");
  ASSERT_TRUE(s.p().WaitForText("Out of paper!")) << s.p().Dump();
  EXPECT_TRUE(s.p().WaitForText(
      "Correct the problem and press Enter to continue, or press ESC to quit..."));
  s.p().Press(NamedKey::kEsc);
  EXPECT_EQ(s.p().WaitForExit(), 0) << s.p().Dump();
  EXPECT_TRUE(s.dir.Exists("work/GLIMMON.TXT"));
}

TEST(PrinterFaultsInTheTerminal, AFifoWithoutReaderIsAPrinterProblemUntilOneComes) {
  TempDir fifo_dir;
  const fs::path fifo = fifo_dir.path() / "printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PrintSession s(3, fifo.string());
  ASSERT_TRUE(s.ready) << s.p().Dump();
  s.p().Type("g\r");
  ASSERT_TRUE(s.p().WaitForText("Printer problem!")) << s.p().Dump();
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  s.p().Press(NamedKey::kEnter);
  ASSERT_TRUE(s.p().WaitForText(kMenuPrompt)) << s.p().Dump();
  EXPECT_FALSE(s.p().WaitForText("Printer problem!", 0, std::chrono::milliseconds(0)));
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  ::close(reader);
  EXPECT_EQ(got, OneSheet(s.ReportLines()));
  s.p().Type("q\r");
  EXPECT_EQ(s.p().WaitForExit(), 0);
}

TEST(PrinterFaultsInTheTerminal, EscAtThePrinterProblemEndsWithStatusZero) {
  TempDir fifo_dir;
  const fs::path fifo = fifo_dir.path() / "printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PrintSession s(1, fifo.string());
  ASSERT_TRUE(s.ready) << s.p().Dump();
  s.p().Type("hp\r");
  ASSERT_TRUE(s.p().WaitForText("Printer problem!")) << s.p().Dump();
  s.p().Press(NamedKey::kEsc);
  EXPECT_EQ(s.p().WaitForExit(), 0) << s.p().Dump();
}

}  // namespace
}  // namespace glimmon::testing
