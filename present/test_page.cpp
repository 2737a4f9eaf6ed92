/*
 * Prints a dated sample sheet that shows whether the printer reproduces the graphic characters.
 * PrintTestPage announces the job on the console, takes the date and time from the machine's clock
 * and sends the lines built by PageLines to the printer one by one. A form feed and the end of the
 * job follow, and the console then waits for Enter before it is cleared. PageLines touches no
 * device; it only builds the text.
 */
#include "present/test_page.h"

#include <string>
#include <string_view>
#include <vector>

#include "codepage/glyphs.h"
#include "flow/contact.h"
#include "flow/flow.h"

namespace glimmon {
namespace {

constexpr std::string_view kIndent = "     ";

// The 41 lines of the sheet, heading dated `date` at `time` (hh:mm).
std::vector<std::string> PageLines(const std::string& date, const std::string& time) {
  // Copied into std::string so that the + chains below compile: a string_view cannot be joined to
  // a literal that way.
  const std::string indent(kIndent), name(kProgramName);
  std::vector<std::string> lines = {
      "",
      indent + name + " PRINTER TEST, " + date + " " + time,
      "",
      "",
      "     If this is an unbroken double line, this printer reproduces the",
      "     graphic characters correctly:",
      "",
      indent + std::string(63, glyph::kDoubleLine),  // always sent as itself
      "",
      "     If it is something else, such as a line of letters, this printer",
      "     did NOT reproduce the graphic characters correctly. Read the",
      "     material below for instructions:",
      "",
      "",
      "",
      "     WHAT TO DO IF THIS PRINTER DID NOT REPRODUCE THE GRAPHIC CHARACTERS:",
      "",
      "     If this printer is compatible with the Epson LQ-2500 or the Hewlett-",
      "     Packard LaserJet II, you should try the EPSON or HP setup commands",
      "     on the " + name + " print menu, then try this test again.",
      "",
      "     If you aren't sure about compatibility, you can try the setup",
      "     commands anyway. If they don't work, just reset the printer by",
      "     turning it OFF and then back on.",
      "",
      "     Many printers (probably MOST printers) have DIP switches or a setup",
      "     procedure that you can use to make them print the graphic characters.",
      "     Look in your printer manual for information on this possibility. If",
      "     you change any DIP switch settings, they will not take effect until",
      "     you turn the printer OFF and back ON.",
      "",
      "     If you cannot get this printer to print the graphic characters,",
      "     just select the alternate character option from the print menu. ",
      "",
      "",
  };
  // The list above is fixed at 35 lines, so the sheet's length changes with contact::kLines.
  for (size_t i = 0; i < contact::kLines.size(); ++i) {
    // A blank line parts the first three contact lines from the rest; with three or fewer none is
    // added.
    if (i == 3) lines.emplace_back();
    lines.push_back(indent + std::string(contact::kLines[i]));
  }
  return lines;
}

}  // namespace

void PrintTestPage(Glimmon& g) {
  StageScope scope(stage::kTestPage);
  Console& con = g.machine.console;
  con.Clear();
  con.Line();
  con.Line("Testing the printer with graphic characters...");
  con.Line();
  con.Line("I am printing a sample page.");
  con.Line();
  // The heading carries the moment of printing, to the minute.
  std::string time = g.machine.clock.Time().substr(0, 5);
  // The vector is a temporary, which the range-for keeps alive until the loop ends.
  for (const std::string& line : PageLines(g.machine.clock.Date(), time)) g.machine.printer.PrintLine(line);
  // The form feed must go out before EndJob, so that the sheet is ejected as part of this job.
  g.machine.printer.Print(std::string(1, control::kFormFeed));
  g.machine.printer.EndJob();
  con.LineInput("When the printer stops, please read the sample page, then press Enter...");
  con.Line();
  con.Clear();
}

}  // namespace glimmon
