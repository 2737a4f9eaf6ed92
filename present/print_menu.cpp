#include "present/print_menu.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "codepage/ascii.h"
#include "codepage/glyphs.h"
#include "flow/flow.h"
#include "present/test_page.h"

namespace glimmon {
namespace {

using namespace glyph;
const std::string kEsc(1, control::kEsc);
const std::string kFormFeed(1, control::kFormFeed);  // ejects the sheet

// Printer set-up sequences, each sent whole with no line end.
// Bell, then ESC t 1: the Epson graphics character table.
const std::string kEpsonSetUp = {control::kBell, control::kEsc, 't', '\x01'};
// Bell, then ESC ( 10U: PC-8 (code page 437) as the HP primary symbol set.
const std::string kHpSetUp = {control::kBell, control::kEsc, '(', '1', '0', 'U'};

constexpr int64_t kLinesPerSheet = 59;

// One command line of the menu: the name in bright white, then the text.
struct CommandLine {
  std::string_view name, description;
};
constexpr CommandLine kCommands[] = {
    {"      G", "  to print the report with graphic characters."},
    {"      A", "  to print it with the alternate characters."},
    {"   TEST", "  to test your printer with graphic characters."},
    {"  EPSON", "  to set up an Epson LQ-2500 compatible printer for graphic characters."},
    {"     HP", "  to set up an HP-compatible laser printer for graphic characters."},
    {"      Q", "  to Quit without printing."},
};

// Only the rules become "="; the connectors change only in tree lines,
// whose first "─" follows at least one other character.
std::string WithAlternates(std::string line) {
  if (line == std::string(kRuleLength, kDoubleLine)) line = std::string(kRuleLength, kDoubleLineAlternate);
  size_t first = line.find(kHorizontal);
  if (first == std::string::npos || first == 0) return line;
  for (char& c : line) {
    if (c == kTee) c = kTeeAlternate;
    else if (c == kVertical) c = kVerticalAlternate;
    else if (c == kHorizontal) c = kHorizontalAlternate;
    else if (c == kCorner) c = kCornerAlternate;
  }
  return line;
}

// The menu screen up to its prompt; returns the margin text.
std::string ShowMenu(Glimmon& g) {
  Console& con = g.machine.console;
  int64_t margin = 3;
  const int64_t width = ReportWidth(g);
  for (int i = 0; i < 3; ++i)
    if (margin + width > 79) margin -= 1;
  if (margin < 0) margin = 0;
  std::string margin_text(static_cast<size_t>(margin), ' ');

  con.Clear();
  con.Line();
  if (margin + width > 79) {
    con.Colour(colour::kBrightWhite);
    con.Text("WARNING!  ");
    con.Text("This tree is");
    con.Text(NumberItem(margin + width));
    con.Text("columns wide");
    con.Line(" - be sure your printer can handle it.");
    PlayCue(g, 1);
    con.Colour(colour::kWhite);
    con.Line();
    int row = con.Row();
    con.LineInput("Press Enter to continue...");
    con.Locate(row, 1);  // the explanation overwrites the prompt
  }
  const std::string rule(9, kDoubleLine), branch = std::string(1, kCorner) + std::string(3, kHorizontal);
  const std::string plain_rule(9, kDoubleLineAlternate),
      plain_branch = std::string(1, kCornerAlternate) + std::string(3, kHorizontalAlternate);
  con.Line(std::string(kProgramName) + " uses graphic characters such as " + rule + " and " + branch +
           ". If your printer");
  con.Line("does not reproduce them, " + std::string(kProgramName) + " can use alternates like " + plain_rule +
           " and " + plain_branch + ".");
  con.Line();
  con.Line("Prepare the printer for printing, then enter:");
  con.Line();
  for (const CommandLine& command : kCommands) {
    con.Colour(colour::kBrightWhite);
    con.Text(command.name);
    con.Colour(colour::kWhite);
    con.Line(command.description);
  }
  con.Line();
  return margin_text;
}

void ShowSetUpNotice(Glimmon& g) {
  Console& con = g.machine.console;
  con.Clear();
  con.Line();
  con.Line(std::string(kProgramName) + " has sent a special control signal that SHOULD allow your printer");
  con.Line("to reproduce graphic characters.");
  con.Line();
  con.Line("You can find out by printing the report, or by doing the printer test");
  con.Line("on the next screen.");
  con.Line();
  con.Line("If the control signal has had an unwanted effect, you can reverse it by");
  con.Line("turning the printer OFF, then back ON. ");
  con.Line();
  con.LineInput("Press Enter to continue... ");
}

// Prints GLIMMON.TXT sheet by sheet; true when ESC killed the printing.
bool PrintReport(Glimmon& g, const std::string& margin_text, bool alternates) {
  Console& con = g.machine.console;
  Printer& printer = g.machine.printer;
  con.Line();
  con.Line("Printing (Press ESC to kill the printing)...");
  TextReader report(kReportFile, g.ReportFile);
  // A report that cannot be opened has been reported; nothing is printed,
  // so no empty sheet is ejected either.
  if (!report.IsOpen()) return false;
  int64_t page_line = 0, page_number = 1;
  bool killed = false;
  std::string line;
  while (!report.AtEnd() && !killed) {
    line.clear();  // a read skipped after a failure must not print the last line again
    report.ReadLine(line);
    if (alternates) line = WithAlternates(line);
    printer.PrintLine(margin_text + line);
    page_line += 1;
    if (page_line == kLinesPerSheet) {
      printer.Print(kFormFeed);
      page_number += 1;
      page_line = 1;
      printer.Print(margin_text + std::string(69, ' '));
      if (page_number < 10) printer.Print(" ");
      printer.PrintLine("Page" + StoredNumber(page_number));
      page_line += 1;
    }
    if (g.machine.console.Poll() == kEsc) {
      killed = true;
      printer.PrintLine();
      printer.PrintLine(margin_text + "=======================" + " PRINTING KILLED BY OPERATOR =" +
                        "=======================");
    }
  }
  printer.Print(kFormFeed);
  report.Close();
  printer.EndJob();
  return killed;
}

}  // namespace

void PrintMenu(Glimmon& g) {
  StageScope scope(stage::kPrintMenu);
  Console& con = g.machine.console;
  for (;;) {
    std::string margin_text = ShowMenu(g);
    std::string command;
    for (;;) {
      command = AsciiUpper(con.LineInput("Enter one of the above commands... "));
      if (command == "A" || command == "G" || command == "Q" || command == "TEST") break;
      if (command == "EPSON" || command == "HP") {
        g.machine.printer.Print(command == "EPSON" ? kEpsonSetUp : kHpSetUp);
        g.machine.printer.EndJob();  // the sequence goes out now, as a job of its own
        break;
      }
    }
    if (command == "TEST") {
      PrintTestPage(g);
      continue;
    }
    if (command == "EPSON" || command == "HP") {
      ShowSetUpNotice(g);
      continue;
    }
    if (command == "G" || command == "A") {
      if (PrintReport(g, margin_text, command == "A")) {
        con.Line();
        con.Colour(colour::kYellow);
        con.Text("Printing has been killed!  ");
        con.Colour(colour::kWhite);
        con.Line("The printer will stop when its buffer has emptied.");
        con.Line();
        con.LineInput("Press Enter to continue... ");
      }
    }
    break;
  }
  DrawScreenFrame(g);
}

}  // namespace glimmon
