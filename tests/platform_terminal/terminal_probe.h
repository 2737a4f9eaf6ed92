// A small client of the terminal, run by the tests as this very test
// program with GLIMMON_TERMINAL_PROBE set: it shows a known screen and
// echoes every key it reads, so the terminal can be tested without the
// rest of the program.
#pragma once

namespace glimmon::testing {

inline constexpr const char* kProbeVariable = "GLIMMON_TERMINAL_PROBE";

// The known screen: row 1 "READY"; rows 2-5 the 256 code page 437 bytes,
// 64 to a row (colour 7 on 0); rows 6-7 a '#' in every colour pair, with
// foreground f and background b at row 6 + b / 4, column 1 + f + 16 * (b % 4).
// Each key read is shown on row 24 as "key N: b1 b2" (its bytes in decimal,
// N counting keys from 1). 'q' ends with Close(&screen) and status 0,
// 'b' rings the bell.
int RunTerminalProbe();

inline int ProbeGlyphRow(int byte) { return 2 + byte / 64; }
inline int ProbeGlyphCol(int byte) { return 1 + byte % 64; }
inline int ProbeColourRow(int bg) { return 6 + bg / 4; }
inline int ProbeColourCol(int fg, int bg) { return 1 + fg + 16 * (bg % 4); }
inline constexpr int kProbeKeyRow = 24;
inline constexpr int kProbeCursorRow = 12, kProbeCursorCol = 7;

}  // namespace glimmon::testing
