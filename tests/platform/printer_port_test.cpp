#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

using namespace std::chrono_literals;
using testing::InProcess;

// Long enough that a spooler which is taking the job never runs out of it,
// even on a loaded machine.
constexpr auto kGenerous = 30s;

TEST(SpoolerPrinter, AJobTheSpoolerRefusesIsAPrinterProblemAndIsHandedOverAgainWhole) {
  // Refuses the first job, takes the second.
  InProcess p("|if [ -e refused ]; then cat > job.out; else touch refused; exit 1; fi");
  p.printer.SetPatience(kGenerous);
  p.keys.Enter();
  p.Run([](Glimmon& g) {
    g.machine.printer.PrintLine("first line");
    g.machine.printer.Print("second piece");
    g.machine.printer.EndJob();
  });
  EXPECT_EQ(p.dir.Read("job.out"), "first line\r\nsecond piece");
  EXPECT_TRUE(p.keys.Empty()) << "the refusal was shown and Enter answered it";
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(p.Row(r), "") << "the window is cleared before the retry";
}

TEST(SpoolerPrinter, ASpoolerThatGoesOnPrintingDoesNotHoldTheProgram) {
  InProcess p("|cat > job.out; sleep 30");
  p.printer.SetPatience(50ms);
  auto start = std::chrono::steady_clock::now();
  p.Run([](Glimmon& g) {
    g.machine.printer.PrintLine("page");
    g.machine.printer.EndJob();
  });
  EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
  EXPECT_EQ(p.Row(1), "") << "no error";
  // The spooler prints on its own after the program has let it go.
  auto deadline = std::chrono::steady_clock::now() + kGenerous;
  while (p.dir.Read("job.out").empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(p.dir.Read("job.out"), "page\r\n");
}

TEST(SpoolerPrinter, AStalledSpoolerPrintsNoPartAndTheRetryHandsOverTheWholeJobOnce) {
  // The first run never takes anything; the one after the prompt takes
  // everything. The test says which is which: on a loaded machine the first
  // run may not have started at all when the program gives up on it.
  InProcess p("|if [ -e go ]; then cat >> job.out; else sleep 1000; cat >> job.out; fi");
  p.printer.SetPatience(50ms);
  p.keys.Do([&] {  // at the printer prompt
    p.printer.SetPatience(kGenerous);
    p.dir.Write("go", "");
  });
  p.keys.Enter();
  const std::string line(100, 'x');
  std::string expected;
  p.Run([&](Glimmon& g) {
    for (int i = 0; i < 1000; ++i) {  // 102,000 bytes: more than a pipe holds
      g.machine.printer.PrintLine(line);
      expected += line.substr(0, 80) + "\r\n" + line.substr(80) + "\r\n";  // the 80-column rule
    }
    g.machine.printer.EndJob();
  });
  EXPECT_TRUE(p.keys.Empty()) << "the stall was a printer problem, answered with Enter";
  const std::string printed = p.dir.Read("job.out");
  EXPECT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected) << "the job arrives whole, once";
}

// A port that fails the third send twice (not answering, then a fault)
// and then takes it: each failure is one printer prompt answered with
// Enter, the piece goes out again whole, and nothing is sent twice.
TEST(PrinterChannel, AFailedSendIsSentAgainWholeAfterEachPrompt) {
  testing::ScriptedPort::Record record;
  InProcess p(std::make_unique<testing::ScriptedPort>(std::vector<int>{0, 0, kDeviceTimeout, kDeviceFault}, record));
  p.keys.Enter();
  p.keys.Enter();
  p.Run([](Glimmon& g) {
    g.machine.printer.PrintLine("one");
    g.machine.printer.Print("two ");
    g.machine.printer.PrintLine("three");
    g.machine.printer.PrintLine("four");
    g.machine.printer.EndJob();
  });
  EXPECT_TRUE(p.keys.Empty()) << "both failures were shown and answered";
  EXPECT_EQ(record.sends, 6);
  EXPECT_EQ(record.jobs, 1);
  EXPECT_EQ(record.taken, "one\r\ntwo three\r\nfour\r\n");
  EXPECT_EQ(p.g.machine.printer.Column(), 0);
}

}  // namespace
}  // namespace glimmon
