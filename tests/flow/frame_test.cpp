/*
 * Checks that the screen frame comes out the same from three starting states: a used screen, a
 * frame already drawn, and a frame wiped away. ExpectFrame compares the text and colours as well
 * as the window, cursor and text colour left for whatever prints next. The last test covers the
 * program's normal end.
 */
#include <gtest/gtest.h>

#include "flow/contact.h"
#include "flow/flow.h"
#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

using testing::InProcess;

void ExpectFrame(const InProcess& p) {
  const std::string rule(79, '\xCD');
  EXPECT_EQ(p.Row(1), rule);
  EXPECT_EQ(p.Row(2), "GLIMMON   " + std::string(contact::kFrameNotice));
  EXPECT_EQ(p.Row(3), rule);
  for (int c = 1; c <= 79; ++c) {
    EXPECT_EQ(p.At(1, c).fg, 2);
    EXPECT_EQ(p.At(2, c).fg, 14);
    EXPECT_EQ(p.At(3, c).fg, 2);
  }
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(p.Row(r), "") << r;
  const Screen& s = p.console.screen();
  EXPECT_EQ(s.WindowTop(), 4);
  EXPECT_EQ(s.WindowBottom(), 25);
  EXPECT_EQ(s.Row(), 4);
  EXPECT_EQ(s.Col(), 1);
  EXPECT_EQ(s.Foreground(), 7);
}

TEST(DrawScreenFrame, ClearsTheWholeScreenAtStart) {
  InProcess p;
  // Row 20 lies below the frame, so drawing over rows 1 to 3 alone would leave this text behind.
  p.console.Locate(20, 5);
  p.console.Text("left over");
  p.Run([](Glimmon& g) { DrawScreenFrame(g); });
  ExpectFrame(p);
}

TEST(DrawScreenFrame, AgainUnderTheFrameLeavesItAndEmptiesTheWindow) {
  InProcess p;
  p.Run([](Glimmon& g) {
    DrawScreenFrame(g);
    g.machine.console.Colour(15);
    // Thirty lines overflow the 22 rows of the window and make it scroll, which must not move the
    // frame.
    for (int i = 0; i < 30; ++i) g.machine.console.Line("scrolling text " + std::to_string(i));
    DrawScreenFrame(g);
  });
  ExpectFrame(p);
}

TEST(DrawScreenFrame, AfterTheWindowWasResetDrawsTheFrameAfresh) {
  InProcess p;
  p.Run([](Glimmon& g) {
    DrawScreenFrame(g);
    // With the window lifted, Clear wipes rows 1 to 3 too, so the frame must be drawn again.
    g.machine.console.WholeScreen();
    g.machine.console.Clear();
    g.machine.console.Line("viewer");
    DrawScreenFrame(g);
  });
  ExpectFrame(p);
}

TEST(EndProgram, EndsWithStatusZeroAndLeavesScreenAndFiles) {
  InProcess p;
  p.dir.Write("GLIMMON.TMP", "x");
  p.console.Line("credits");
  EXPECT_EQ(p.Run([](Glimmon& g) { EndProgram(g); }), 0);
  EXPECT_EQ(p.Row(1), "credits");
  EXPECT_TRUE(p.dir.Exists("GLIMMON.TMP"));
}

}  // namespace
}  // namespace glimmon
