// The listing capture with a stand-in command interpreter named by COMSPEC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree/capture.h"
#include "tests/support/dos_listing.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

TEST(ListingCapture, ShowsTheNoteAndHasTheListingWrittenIntoTheWorkFile) {
  InProcess p;
  const std::string listing = dos::Join({" Directory of A:\\", dos::Summary(0, "0"), dos::TotalHeading(),
                                         dos::Summary(0, "0"), dos::Free()});
  FixtureInterpreter interpreter(p.dir.path() / "interp", "", FixtureInterpreter::Dir::kWrites, listing);
  ScopedEnv comspec("COMSPEC", interpreter.Path());
  p.g.DriveSpec = "A:";
  EXPECT_EQ(p.Run([](Glimmon& g) {
              DrawScreenFrame(g);
              // This text gives the capture something to clear; without it, the empty row 4
              // expected below would prove nothing.
              g.machine.console.Line("left over from the probes");
              CaptureListing(g);
            }),
            -1);
  // Comparing the whole vector also shows that the interpreter was run just once.
  EXPECT_EQ(interpreter.Commands(),
            std::vector<std::string>{"/C DIR A:\\*.* /-p /-w /a /-o /s /-b /-l > GLIMMON.TMP"});
  EXPECT_EQ(p.dir.Read("GLIMMON.TMP"), listing);
  EXPECT_EQ(p.Row(4), "") << "the window was cleared, then an empty line";
  EXPECT_EQ(p.Row(5), "NOTE: `Reading directories' can take more than a minute on a large hard disk.");
  EXPECT_EQ(p.At(5, 1).fg, 15);
  EXPECT_EQ(p.Row(6), "");
  // Seven blanks and the 19 letters and blank of the label fill columns 1 to 26, two blanks
  // follow, and the count stands in column 29. Its own trailing blank takes column 30, which
  // leaves the cursor at 31.
  EXPECT_EQ(p.Row(7), "       Reading directories  1");
  EXPECT_EQ(p.At(7, 8).fg, 7);
  EXPECT_EQ(p.console.Row(), 7);
  EXPECT_EQ(p.console.Col(), 31) << "the line stays open behind the count's blank";
  EXPECT_EQ(p.console.screen().Foreground(), 7);
  EXPECT_EQ(p.Row(1).empty(), false) << "the frame stays";
}

TEST(ListingCapture, InterpreterThatCannotStartIsReportedInItsStage) {
  InProcess p;
  ScopedEnv comspec("COMSPEC", (p.dir.path() / "no-such-interpreter").string());
  p.g.DriveSpec = "C:";
  // The result is -1 here as well, although the interpreter fails to start, so only the text on
  // row 7 tells this run from a good one.
  EXPECT_EQ(p.Run([](Glimmon& g) {
              DrawScreenFrame(g);
              CaptureListing(g);
            }),
            -1);
  // Searching backwards from position 0 can match only at the row's start, so this compares a
  // prefix and leaves the row's remaining text open.
  EXPECT_EQ(p.Row(7).rfind("       Reading directories Error  53  in line  70 Pausing", 0), 0u) << p.Row(7);
  EXPECT_FALSE(p.dir.Exists("GLIMMON.TMP"));
}

}  // namespace
}  // namespace glimmon::testing
