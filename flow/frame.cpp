/*
 * Draws the fixed heading above the text window and ends the program by an exception rather than a
 * direct exit.
 */
#include <string>

#include "codepage/glyphs.h"
#include "flow/contact.h"
#include "flow/flow.h"

namespace glimmon {

void DrawScreenFrame(Glimmon& g) {
  StageScope scope(stage::kScreenFrame);
  Console& con = g.machine.console;
  const std::string rule(79, glyph::kDoubleLine);
  con.Clear();
  con.Colour(colour::kGreen);
  con.Line(rule);
  con.Colour(colour::kYellow);
  // "GLIMMON" padded from 7 to 10 characters starts the notice at column 11; 10 + 69 matches the
  // 79-column rules.
  con.Line((kProgramName + std::string(10, ' ')).substr(0, 10) + std::string(contact::kFrameNotice));
  con.Colour(colour::kGreen);
  con.Line(rule);
  con.Window(4, 25);
  con.Colour(colour::kWhite);
  con.Clear();
}

void EndProgram(Glimmon&) {
  StageScope scope(stage::kProgramEnd);
  // Unwinding closes every open file; main restores the terminal.
  throw ProgramEnd{0};
}

}  // namespace glimmon
