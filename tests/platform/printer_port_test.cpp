#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

using testing::InProcess;

TEST(SpoolerPrinter, AJobTheSpoolerRefusesIsAPrinterProblemAndIsHandedOverAgainWhole) {
  // Refuses the first job, takes the second.
  InProcess p("|if [ -e refused ]; then cat > job.out; else touch refused; exit 1; fi");
  p.keys.Enter();
  p.Run([](Glimmon& g) {
    g.m.printer.PrintLine("first line");
    g.m.printer.Print("second piece");
    g.m.printer.EndJob();
  });
  EXPECT_EQ(p.dir.Read("job.out"), "first line\r\nsecond piece");
  EXPECT_TRUE(p.keys.Empty()) << "the refusal was shown and Enter answered it";
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(p.Row(r), "") << "the window is cleared before the retry";
}

TEST(SpoolerPrinter, ASpoolerThatGoesOnPrintingDoesNotHoldTheProgram) {
  InProcess p("|cat > job.out; sleep 30");
  auto start = std::chrono::steady_clock::now();
  p.Run([](Glimmon& g) {
    g.m.printer.PrintLine("page");
    g.m.printer.EndJob();
  });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(p.dir.Read("job.out"), "page\r\n");
  EXPECT_EQ(p.Row(1), "") << "no error";
}

}  // namespace
}  // namespace glimmon

namespace glimmon {
namespace {

TEST(SpoolerPrinter, AStalledSpoolerPrintsNoPartAndTheRetryHandsOverTheWholeJobOnce) {
  // The first run takes nothing for five seconds (the channel gives up after
  // a few); the second takes everything at once.
  testing::InProcess p(
      "|if [ -e stalled ]; then cat >> job.out; else touch stalled; sleep 5; cat >> job.out; fi");
  p.keys.Enter();
  const std::string line(100, 'x');
  std::string expected;
  p.Run([&](Glimmon& g) {
    for (int i = 0; i < 1000; ++i) {  // 102,000 bytes: more than a pipe holds
      g.m.printer.PrintLine(line);
      expected += line.substr(0, 80) + "\r\n" + line.substr(80) + "\r\n";  // the 80-column rule
    }
    g.m.printer.EndJob();
  });
  EXPECT_TRUE(p.keys.Empty()) << "the stall was a printer problem, answered with Enter";
  const std::string printed = p.dir.Read("job.out");
  EXPECT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected) << "the job arrives whole, once";
}

}  // namespace
}  // namespace glimmon
