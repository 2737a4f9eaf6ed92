/*
 * Makes steps fail on purpose and checks what the recovery does about it. Step runs a body; when
 * the body raises an error, the error number and the stage set by the innermost StageScope decide
 * whether it is run again, skipped, or the program ends. The tests read that decision from the
 * number of runs, the screen, the keys left over and the result of Run, which is -1 when its body
 * simply returns and 0 when the program ended normally.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

using testing::InProcess;

// Runs one step in `stage` that fails with `error` the first time and
// succeeds after; returns how often it ran.
int FailingStep(Glimmon& g, int stage, int error, int* after = nullptr) {
  StageScope scope(stage);
  // Kept outside the body so that it carries over from one attempt to the next: 1 at the end means
  // skipped, 2 means retried.
  int runs = 0;
  // A marker in the window: it survives a message but not a clearing.
  g.machine.console.Line("before");
  Step([&] {
    if (++runs == 1) Raise(error, "test failure");
  });
  if (after) *after = g.machine.console.Row();
  return runs;
}

// One combination of error and stage with its expected outcome. Message and colour are compared
// only in rows where the message stays on the screen.
struct Case {
  int error, stage;
  std::string message;  // the line the recovery shows ("" nothing)
  int colour;           // of the message
  bool cleared;         // the window was empty after Enter
  int runs;             // 2: Retry, 1: Skip
};

TEST(RecoverFromError, DecidesByStageAndErrorNumber) {
  // The closing blank is part of the text, so the search below uses the screen's untrimmed
  // RowText; Row drops trailing blanks.
  const std::string cmd = "The program cannot find COMMAND.COM! ";
  // The same number can lead to different outcomes: error 5 is skipped silently at stage 60 but
  // asks for COMMAND.COM at stage 31, and 24, 25 and 27 lose their printer messages there. Error
  // 53 gets the general report at stage 32.
  const Case cases[] = {
      {5, 60, "", 7, false, 1},
      {24, 100, "Printer problem!", 15, true, 2},
      {25, 130, "Printer problem!", 15, true, 2},
      {27, 100, "Out of paper!", 15, false, 2},
      {53, 32, "Error  53  in line  32 Pausing 5 seconds. Write down the Error number!", 7, false, 1},
      {9, 80, "Error  9  in line  80 Pausing 5 seconds. Write down the Error number!", 7, false, 1},
      {123, 140, "Error  123  in line  140 Pausing 5 seconds. Write down the Error number!", 7, false, 1},
      {5, 31, cmd, 15, false, 2},
      {24, 31, cmd, 15, false, 2},
      {25, 31, cmd, 15, false, 2},
      {27, 31, cmd, 15, false, 2},
      {53, 31, cmd, 15, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("error " + std::to_string(c.error) + " stage " + std::to_string(c.stage));
    InProcess p;
    p.console.Window(4, 25);
    // One Enter is ready in every case; whether it is used up depends on the outcome.
    p.keys.Type("\r");
    int runs = 0;
    EXPECT_EQ(p.Run([&](Glimmon& g) { runs = FailingStep(g, c.stage, c.error); }), -1);
    EXPECT_EQ(runs, c.runs);
    std::string screen;
    int found = 0;
    for (int r = 4; r <= 25; ++r) {
      screen += p.Row(r) + "\n";
      if (!found && !c.message.empty() && p.console.screen().RowText(r).rfind(c.message, 0) == 0) found = r;
    }
    if (c.message.empty()) {
      // Skips row 4, which holds the marker; the other rows must add nothing but line ends.
      EXPECT_EQ(screen.find_first_not_of('\n', screen.find('\n') + 1), std::string::npos) << screen;
      EXPECT_FALSE(p.keys.Empty()) << "a silent skip reads no key";
    } else if (c.cleared) {
      // Rows 4 to 25 are 22 empty rows, so the marker has gone as well.
      EXPECT_EQ(screen, std::string(22, '\n')) << "the window is empty before the retry";
    } else {
      ASSERT_NE(found, 0) << screen;
      EXPECT_EQ(p.At(found, 1).fg, c.colour);
      EXPECT_EQ(p.Row(4), "before");
    }
    EXPECT_EQ(p.speaker.played.size(), 0u);
  }
}

TEST(RecoverFromError, PromptsInTheirExactWords) {
  InProcess p;
  p.console.Window(4, 25);
  p.keys.Type("\r");
  p.Run([](Glimmon& g) { FailingStep(g, 33, 27); });
  // The current line is ended even when the cursor stands in column 1.
  EXPECT_EQ(p.Row(4), "before");
  EXPECT_EQ(p.Row(5), "");
  EXPECT_EQ(p.Row(6), "Out of paper!");
  EXPECT_EQ(p.Row(7), "");
  EXPECT_EQ(p.Row(8), "Correct the problem and press Enter to continue, or press ESC to quit...");
  EXPECT_EQ(p.At(8, 1).fg, 7);

  InProcess q;
  q.console.Window(4, 25);
  q.keys.Type("\r");
  // This time the cursor stands behind text. That line is ended first, and an empty row still
  // separates it from the message.
  q.Run([](Glimmon& g) {
    StageScope scope(31);
    g.machine.console.Text("Working... ");
    // The count lives in the closure itself, so the retry has to call the same object: the first
    // call finds 0 and fails, the second finds 1 and succeeds.
    Step([n = 0]() mutable { if (n++ == 0) Raise(53, "missing"); });
  });
  EXPECT_EQ(q.Row(4), "Working...");
  EXPECT_EQ(q.Row(5), "");
  EXPECT_EQ(q.Row(6), "The program cannot find COMMAND.COM!");
  EXPECT_EQ(q.Row(7), "");
  EXPECT_EQ(q.Row(8), "Correct the problem and press Enter to continue, or press ESC to quit...");
}

TEST(RecoverFromError, OnlyEnterAndEscActAndNothingIsEchoed) {
  InProcess p;
  p.console.Window(4, 25);
  // Five keys that must be passed over come before the Enter; had one of them ended the prompt,
  // the step would not have run exactly twice.
  p.keys.Type("xq ");
  p.keys.Press(ExtendedKey(scan::kUp));
  p.keys.Press(ExtendedKey(59));  // F1
  p.keys.Type("\r");
  int runs = 0;
  p.Run([&](Glimmon& g) { runs = FailingStep(g, 100, 24); });
  EXPECT_EQ(runs, 2);
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(p.Row(r), "") << r;
}

TEST(RecoverFromError, EscEndsWithStatusZeroAndDeletesNothing) {
  for (int error : {24, 27, 53}) {
    InProcess p;
    p.dir.Write("GLIMMON.TMP", "listing");
    p.dir.Write("GLIMMON.TXT", "report");
    p.keys.Esc();
    // Error 53 offers the choice of Enter or ESC at stage 31; at stage 32 it only pauses.
    int stage = error == 53 ? 31 : 100;
    EXPECT_EQ(p.Run([&](Glimmon& g) { FailingStep(g, stage, error); }), 0) << error;
    EXPECT_TRUE(p.dir.Exists("GLIMMON.TMP"));
    EXPECT_TRUE(p.dir.Exists("GLIMMON.TXT"));
  }
}

TEST(RecoverFromError, RetriesAsOftenAsTheStepFails) {
  InProcess p;
  // One Enter for each of the three failures; the fourth run succeeds.
  p.keys.Type("\r\r\r");
  int runs = 0;
  p.Run([&](Glimmon&) {
    StageScope scope(100);
    Step([&] { if (++runs <= 3) Raise(24, "offline"); });
  });
  EXPECT_EQ(runs, 4);
}

TEST(RecoverFromError, GenericReportPausesFiveSecondsAndAKeyEndsItAndStaysBuffered) {
  InProcess p;
  // No key is scripted, so the pause runs its full length.
  p.Run([](Glimmon& g) { FailingStep(g, 32, 53); });
  EXPECT_EQ(p.keys.waited_ms, 5000);

  InProcess q;
  // A key that is already waiting ends the pause at once. It is only noticed, not taken, so Poll
  // still returns it afterwards.
  q.keys.Type("k");
  Key next;
  q.Run([&](Glimmon& g) {
    FailingStep(g, 32, 53);
    next = g.machine.console.Poll();
  });
  EXPECT_EQ(q.keys.waited_ms, 0);
  EXPECT_EQ(next, "k");
}

TEST(RecoverFromError, StageInForceIsTheFailingCodesOwn) {
  InProcess p;
  p.Run([&](Glimmon&) {
    StageScope outer(60);
    {
      // The inner stage holds only to the closing brace; the second failure must report 60 again.
      StageScope inner(40);
      Step([] { Raise(6, "overflow"); });
    }
    Step([] { Raise(6, "overflow"); });
  });
  EXPECT_EQ(p.Row(1), "Error  6  in line  40 Pausing 5 seconds. Write down the Error number!");
  EXPECT_EQ(p.Row(2), "Error  6  in line  60 Pausing 5 seconds. Write down the Error number!");
}

TEST(Step, ASkippedStepLeavesItsTargetUnchanged) {
  InProcess p;
  // No StageScope is opened here, so both reports name 10, the stage in force at the start. The
  // table and the reader raise their errors through steps of their own, which is why the body goes
  // on after each.
  p.Run([](Glimmon& g) {
    g.BranchTable.Create(1, 1);
    g.BranchTable.Set(1, 1, "kept");
    g.BranchTable.Set(2, 0, "outside");   // refused: error 9, skipped
    EXPECT_EQ(g.BranchTable.Get(1, 1), "kept");
    EXPECT_EQ(g.BranchTable.Get(0.6, 1.4), "kept");  // indexes round to the nearest
    std::string line = "previous";
    TextReader missing("NOSUCH.TMP");  // 53, skipped
    while (!missing.AtEnd()) missing.ReadLine(line);
    EXPECT_EQ(line, "previous");
  });
  EXPECT_EQ(p.Row(1), "Error  9  in line  10 Pausing 5 seconds. Write down the Error number!");
  EXPECT_EQ(p.Row(2), "Error  53  in line  10 Pausing 5 seconds. Write down the Error number!");
  EXPECT_EQ(p.Row(3), "") << "a failed open is reported once and the read loop ends";
}

TEST(Step, AFailureWhileRecoveringEndsTheProgramWithOneMessage) {
  InProcess p;
  // A handler that fails itself. If its inner step called the handler again, the two would recurse
  // without end; instead FatalEnd is thrown, with the text of the second failure and not of the
  // first.
  ArmRecovery([](int, int) -> RecoveryAction {
    Step([] { Raise(57, "screen gone"); });
    return RecoveryAction::Skip;
  });
  try {
    Step([] { Raise(53, "first"); });
    FAIL() << "expected the program to end";
  } catch (const FatalEnd& end) {
    EXPECT_NE(end.message.find("screen gone"), std::string::npos) << end.message;
  }
}

}  // namespace
}  // namespace glimmon
