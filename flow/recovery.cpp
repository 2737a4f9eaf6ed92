#include "flow/flow.h"

#include "codepage/glyphs.h"

namespace glimmon {
namespace {

constexpr char kEnter = control::kCarriageReturn, kEsc = control::kEsc;
constexpr const char* kCorrectPrompt =
    "Correct the problem and press Enter to continue, or press ESC to quit...";

// Polls until Enter; ESC ends the program. Nothing is echoed, and keys that
// were already waiting count like new ones.
void KeyLoop(Glimmon& g) {
  for (;;) {
    g.LastKey = g.m.console.Poll();
    if (g.LastKey == std::string(1, kEnter)) return;
    if (g.LastKey == std::string(1, kEsc)) EndProgram(g);
  }
}

void PrinterPrompt(Glimmon& g, const char* message) {
  Console& con = g.m.console;
  con.LineEnd();
  con.Colour(15);
  con.Line(message);
  con.Colour(7);
  con.Line();
  con.Line(kCorrectPrompt);
  KeyLoop(g);
}

}  // namespace

RecoveryAction RecoverFromError(Glimmon& g, int error, int stage) {
  StageScope scope(stage::kMainSequence);  // the recovery's own steps
  Console& con = g.m.console;
  if (stage == stage::kVersionCommand) {
    con.LineEnd();
    con.Line();
    con.Colour(15);
    con.Line("The program cannot find COMMAND.COM! ");
    con.Colour(7);
    con.Line();
    con.Line(kCorrectPrompt);
    KeyLoop(g);
    return RecoveryAction::Retry;
  }
  g.ErrorCode = static_cast<int16_t>(error);
  switch (g.ErrorCode) {
    case kIllegalFunctionCall:
      return RecoveryAction::Skip;
    case kDeviceTimeout:
    case kDeviceFault:
      PrinterPrompt(g, "Printer problem!");
      con.Clear();
      return RecoveryAction::Retry;
    case kOutOfPaper:
      PrinterPrompt(g, "Out of paper!");
      return RecoveryAction::Retry;
    default:
      con.Line("Error " + NumberItem(error) + " in line " + NumberItem(stage) +
               "Pausing 5 seconds. Write down the Error number!");
      con.Delay(5);
      return RecoveryAction::Skip;
  }
}

void ArmErrorRecovery(Glimmon& g) {
  ArmRecovery([&g](int error, int stage) { return RecoverFromError(g, error, stage); });
}

}  // namespace glimmon
