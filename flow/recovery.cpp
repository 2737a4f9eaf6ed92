#include "flow/flow.h"

#include <cctype>
#include <cerrno>

#include "codepage/glyphs.h"
#include "platform/folder_lock.h"
#include "platform/files.h"

namespace glimmon {
namespace {

constexpr char kEnter = control::kCarriageReturn, kEsc = control::kEsc;
constexpr const char* kCorrectPrompt =
    "Correct the problem and press Enter to continue, or press ESC to quit...";

// Polls until Enter; ESC ends the program. Nothing is echoed, and keys that
// were already waiting count like new ones.
void KeyLoop(Glimmon& g) {
  for (;;) {
    g.LastKey = g.machine.console.Poll();
    if (g.LastKey == std::string(1, kEnter)) return;
    if (g.LastKey == std::string(1, kEsc)) EndProgram(g);
  }
}

// A prompt that names the problem on a line of its own, in bright white;
// the printer's stand right below the interrupted text, the others one
// blank line lower.
enum class Gap { kNone, kBlankLine };
void ProblemPrompt(Glimmon& g, const std::string& message, Gap gap = Gap::kBlankLine) {
  Console& con = g.machine.console;
  con.LineEnd();
  if (gap == Gap::kBlankLine) con.Line();
  con.Colour(colour::kBrightWhite);
  con.Line(message);
  con.Colour(colour::kWhite);
  con.Line();
  con.Line(kCorrectPrompt);
  KeyLoop(g);
}

// The probes' commands write the work file: when it cannot be written in
// this folder, the user is told so (not that the interpreter is missing,
// nor, from the empty answer, that the DOS version is too low).
std::string WorkFileProblem(int error) {
  std::string number = " (error" + StoredNumber(error) + ")! ";
  std::string where = " in " + CurrentFolderName();
  if (error == kDiskFull)
    return std::string("The disk is full: the program cannot write ") + kWorkFile + where + number;
  return std::string("The program cannot write its work file ") + kWorkFile + where + number;
}

// Past the limit of open files the failure's own words name the limit,
// which its number alone does not.
std::string LimitProblem(int error) {
  const RuntimeError* failure = FailureInRecovery();
  std::string words = failure ? failure->what() : ReasonText(EMFILE);
  if (!words.empty()) words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
  return words + " (error" + StoredNumber(error) + ")! ";
}

// Another run holds the current folder (see HoldCurrentFolder).
bool IsFolderBusy(int error, int stage) { return stage == stage::kMainSequence && error == kPermissionDenied; }

// What a command raises when it cannot create or write its output.
bool IsWorkFileError(int error) {
  return error == kPathFileAccessError || error == kDiskFull || error == kDeviceIoError;
}

}  // namespace

RecoveryAction RecoverFromError(Glimmon& g, int error, int stage) {
  StageScope scope(stage::kMainSequence);  // the recovery's own steps
  Console& con = g.machine.console;
  const bool probing = stage == stage::kVersionCommand || stage == stage::kDriveSelection;
  if (probing && IsWorkFileError(error)) {
    ProblemPrompt(g, WorkFileProblem(error));
    return RecoveryAction::Retry;
  }
  if (IsFolderBusy(error, stage)) {
    ProblemPrompt(g, std::string("Another run of ") + kProgramName + " is working in " + CurrentFolderName() +
                         " (error" + StoredNumber(error) + ")! ");
    con.Clear();  // the introduction then starts on the first row, as ever
    return RecoveryAction::Retry;
  }
  // Not a missing interpreter, nor a missing drive.
  if (probing && error == kTooManyFiles) {
    ProblemPrompt(g, LimitProblem(error));
    return RecoveryAction::Retry;
  }
  if (stage == stage::kVersionCommand) {
    ProblemPrompt(g, "The program cannot find COMMAND.COM! ");
    return RecoveryAction::Retry;
  }
  g.ErrorCode = static_cast<int16_t>(error);
  switch (g.ErrorCode) {
    case kIllegalFunctionCall:
      return RecoveryAction::Skip;
    case kDeviceTimeout:
    case kDeviceFault:
      ProblemPrompt(g, "Printer problem!", Gap::kNone);
      con.Clear();
      return RecoveryAction::Retry;
    case kOutOfPaper:
      ProblemPrompt(g, "Out of paper!", Gap::kNone);
      return RecoveryAction::Retry;
    default:
      con.Line("Error " + NumberItem(error) + " in line " + NumberItem(stage) +
               "Pausing 5 seconds. Write down the Error number!");
      if (error == kTooManyFiles) con.Line(LimitProblem(error));
      con.Delay(5);
      return RecoveryAction::Skip;
  }
}

void ArmErrorRecovery(Glimmon& g) {
  ArmRecovery([&g](int error, int stage) { return RecoverFromError(g, error, stage); });
}

}  // namespace glimmon
