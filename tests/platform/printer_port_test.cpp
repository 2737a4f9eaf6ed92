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
