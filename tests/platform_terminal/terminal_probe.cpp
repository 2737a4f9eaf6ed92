/*
 * Runs the test program in one of two roles, chosen by an environment variable: the test runner,
 * or a small terminal client that the tests watch from outside. The client fills a screen with all
 * glyphs and colour pairs, shows it, then echoes keys until "q" closes the terminal.
 */
#include "tests/platform_terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal.h"

namespace glimmon::testing {

int RunTerminalProbe() {
  std::string error;
  auto terminal = Terminal::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "probe: %s\n", error.c_str());
    return 2;
  }
  Screen s;
  s.Write("READY");
  for (int b = 0; b < 256; ++b) {
    s.Locate(ProbeGlyphRow(b), ProbeGlyphCol(b));
    s.Write(std::string(1, static_cast<char>(b)));
  }
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      s.SetColour(fg, bg);
      s.Locate(ProbeColourRow(bg), ProbeColourCol(fg, bg));
      s.Write("#");
    }
  }
  // Back to the plain colour, or the echoed keys would appear in the last pair, 15 on 7.
  s.SetColour(7, 0);
  s.Locate(kProbeCursorRow, kProbeCursorCol);
  terminal->Show(s, true);
  for (int count = 1;;) {
    Key key = terminal->Next(100);
    if (key.empty()) continue;
    if (key == "q") {
      terminal->Close(&s);
      return 0;
    }
    if (key == "b") terminal->Bell();
    std::string line = "key " + std::to_string(count++) + ":";
    for (char c : key) line += " " + std::to_string(static_cast<unsigned char>(c));
    s.Locate(kProbeKeyRow, 1);
    // Blanks the row first, so that a shorter line leaves no end of the longer one before it.
    s.Write(std::string(40, ' '));
    s.Locate(kProbeKeyRow, 1);
    s.Write(line);
    s.Locate(kProbeCursorRow, kProbeCursorCol);
    terminal->Show(s, true);
  }
}

}  // namespace glimmon::testing

// The tests start this program again as the probe; otherwise it runs them.
int main(int argc, char** argv) {
  // A variable that is set but empty counts as not set.
  if (const char* probe = std::getenv(glimmon::testing::kProbeVariable); probe && *probe)
    return glimmon::testing::RunTerminalProbe();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
