#include "startup/probes.h"

#include <string>

#include "codepage/ascii.h"
#include "flow/flow.h"

namespace glimmon {
namespace {

// Writes the introduction and "Working... "; returns the row of the latter.
int Introduce(Glimmon& g) {
  StageScope scope(stage::kIntroduction);
  Console& con = g.machine.console;
  con.Line();
  con.Line(std::string(kProgramName) + " is a more powerful version of DOS's TREE command.");
  con.Line();
  con.Line("It can be useful to you in organizing your hard disk.");
  con.Line();
  con.Line(std::string(kProgramName) +
           "'s tree is alphabetized. It shows each branch's size in files and bytes.");
  con.Line("You can scroll through it on your screen, print it on your printer, or both.");
  con.Line(std::string("It remains on your disk in a file called ") + kReportFile +
           ", which you can view or");
  con.Line("print with DOS's EDIT or TYPE commands, or with your favorite editor. ");
  con.Line();
  con.Line();
  int start_row = con.Row();
  con.Text("Working... ");
  return start_row;
}

void RunVersionCommand(Glimmon& g) {
  // A failure here is the recovery's "cannot find COMMAND.COM" prompt.
  StageScope scope(stage::kVersionCommand);
  g.machine.interpreter.RunInto("VER", kWorkFile);
}

// The number after the first "Version" that has a non-zero one; 0 when no
// line has. `text` gets that whole line without its trailing spaces.
double ReadVersion(std::string& text) {
  StageScope scope(stage::kVersionRead);
  double version = 0;
  std::string line;
  TextReader in(kWorkFile);
  while (!in.AtEnd()) {
    in.ReadLine(line);
    size_t position = line.find("Version");
    if (position != std::string::npos)
      version = NumericValue(std::string_view(line).substr(position + 7));
    if (version != 0) {
      text = line.substr(0, line.find_last_not_of(' ') + 1);
      break;
    }
  }
  in.Close();
  return version;
}

[[noreturn]] void Refuse(Glimmon& g, const std::string& version_text) {
  Console& con = g.machine.console;
  PlayCue(g, 1);
  con.Line("This program requires MS-DOS Version 5.00 or higher.");
  con.Line("The computer is using " + version_text + ". Sorry.");
  DeleteFile(kWorkFile);
  EndProgram(g);
}

// Asks until the answer is a drive letter (DriveSpec becomes "X:"); an
// empty answer ends the program.
void AskForDrive(Glimmon& g, int start_row, double version, const std::string& version_text) {
  Console& con = g.machine.console;
  for (;;) {
    con.Locate(start_row, 1);
    PlayCue(g, 1);
    if (version < 5) Refuse(g, version_text);
    con.Colour(colour::kBrightWhite);
    con.Line(std::string("To Quit ") + kProgramName + " now, press the Enter key.");
    con.Line();
    int prompt_row = con.Row();
    con.Line(std::string(79, ' '));  // blanks an earlier prompt and answer
    con.Locate(prompt_row, 1);
    g.DriveSpec = con.LineInput("To proceed, enter the letter of the drive to be evaluated... ");
    con.Colour(colour::kWhite);
    std::string& answer = g.DriveSpec;
    if (answer.size() == 2 && answer[1] == ':') answer.resize(1);
    answer = AsciiUpper(answer);
    if (answer.empty()) {
      DeleteFile(kWorkFile);
      EndProgram(g);
    }
    if (answer.size() == 1 && answer[0] >= 'A' && answer[0] <= 'Z') {
      answer += ':';
      return;
    }
    PlayCue(g, 1);
    con.LineEnd();
  }
}

// True when the listing of a name that should not exist wrote anything:
// for a drive that does not exist the command writes nothing.
bool DriveAnswers(Glimmon& g) {
  // The version lines, or a file left from another run, cannot pass for an
  // answer: the work file is removed before the command runs.
  g.machine.interpreter.RunInto("DIR " + g.DriveSpec + "ZQV.XX", kWorkFile);
  // For a drive that does not exist a command may write no file at all.
  if (!FileExists(kWorkFile)) return false;
  bool found = false;
  std::string line;
  TextReader in(kWorkFile);
  while (!in.AtEnd()) {
    in.ReadLine(line);
    if (!line.empty()) {
      found = true;
      break;
    }
  }
  in.Close();
  return found;
}

}  // namespace

void RunStartUpProbes(Glimmon& g) {
  Console& con = g.machine.console;
  int start_row = Introduce(g);
  RunVersionCommand(g);
  std::string version_text;
  double version = ReadVersion(version_text);

  StageScope scope(stage::kDriveSelection);
  AskForDrive(g, start_row, version, version_text);
  con.LineEnd();
  con.Text("Looking for drive " + g.DriveSpec + "  ");
  if (!DriveAnswers(g)) {
    PlayCue(g, 2);
    con.LineEnd();
    con.Text("I can't find that drive. Try again.");
    if (FileExists(kWorkFile)) DeleteFile(kWorkFile);
    EndProgram(g);
  }
}

}  // namespace glimmon
