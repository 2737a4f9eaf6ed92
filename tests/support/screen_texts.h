// The program's prompts as the end-to-end tests wait for them: one copy of
// each text, so that a test cannot wait for a prompt the program never shows.
#pragma once

namespace glimmon::testing {

inline constexpr const char* kDrivePrompt = "To proceed, enter the letter of the drive to be evaluated...";
inline constexpr const char* kMenuPrompt = "Print it to Screen or Printer, or Quit (S,P, or Q)?";
inline constexpr const char* kCorrectPrompt =
    "Correct the problem and press Enter to continue, or press ESC to quit...";

}  // namespace glimmon::testing
