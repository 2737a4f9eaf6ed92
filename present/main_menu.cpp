#include "present/main_menu.h"

#include <cstdint>
#include <string>

#include "codepage/ascii.h"
#include "flow/contact.h"
#include "flow/flow.h"
#include "present/print_menu.h"
#include "present/viewer.h"

namespace glimmon {
namespace {

constexpr const char* kWhereSentence = "The directory tree is on your disk in a file called ";
constexpr const char* kMenuPrompt = "Print it to Screen or Printer, or Quit (S,P, or Q)? ";
// Reports this wide or wider do not fit on one screen row.
constexpr int64_t kTooWide = 81;

// Only a to z change; every other byte, code page 437 letters included, stays.
std::string FirstCharacterUpper(const std::string& typed) {
  return AsciiUpper(std::string_view(typed).substr(0, 1));
}

void WidthWarning(Glimmon& g) {
  Console& con = g.machine.console;
  con.Clear();
  con.Line();
  con.Colour(colour::kBrightWhite);
  con.Line("WARNING!  This tree is" + StoredNumber(ReportWidth(g)) + " columns wide" +
           " - too wide for the screen. Sorry.");
  PlayCue(g, 1);
  con.Colour(colour::kWhite);
  con.Line();
  con.LineInput("Press Enter to continue...");  // whatever is typed is ignored
}

// The credits stay on the display after the program has ended, so they
// replace the frame and leave the cursor below them, on row 17.
void Credits(Glimmon& g) {
  Console& con = g.machine.console;
  con.WholeScreen();
  con.Clear();
  con.Line();
  con.Line(std::string(kWhereSentence) + kReportFile);
  con.Line();
  con.Line();
  con.Line(std::string(kProgramName) + " was conceived, designed and programmed by:");
  con.Line();
  for (int i = 0; i < 4; ++i) con.Line(std::string(15, ' ') + std::string(contact::kLines[i]));
  con.Line();
  con.Line("If you have bug reports or suggestions, or if you just");
  con.Line("like the program, he'd love to hear from you. Don't be shy.");
  con.Line(contact::kInvitation);
  con.Line();
  con.Line();
}

}  // namespace

void MainMenu(Glimmon& g) {
  StageScope scope(stage::kMainMenu);
  Console& con = g.machine.console;
  for (;;) {
    con.Line();
    con.Line(std::string(kWhereSentence) + kReportFile);
    con.Line();
    std::string answer = FirstCharacterUpper(con.LineInput(kMenuPrompt));
    if (answer == "S") {
      if (ReportWidth(g) < kTooWide)
        ViewReport(g);
      else
        WidthWarning(g);
      DrawScreenFrame(g);
    } else if (answer == "P") {
      PrintMenu(g);  // it redraws the frame itself
    } else if (answer == "Q") {
      Credits(g);
      return;
    }
  }
}

}  // namespace glimmon
