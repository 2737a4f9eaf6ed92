// The main menu's answers and where each leads, and the credits screen as
// it must read, shared by the in-process and the terminal tests of the menu.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "flow/contact.h"

namespace glimmon::testing {

enum class Then { Viewer, PrintMenu, Credits, MenuAgain };

struct Answer {
  const char* name;
  std::string typed;
  Then then;
};

// Test names and failure messages show the case by its name.
inline void PrintTo(const Answer& c, std::ostream* os) { *os << c.name; }

inline const std::vector<Answer> kMenuAnswers = {
    {"s", "s", Then::Viewer},           {"Screen", "Screen", Then::Viewer},
    {"p", "p", Then::PrintMenu},        {"Printer", "Printer", Then::PrintMenu},
    {"q", "q", Then::Credits},          {"QuitNow", "quit now", Then::Credits},
    {"Empty", "", Then::MenuAgain},     {"Blank", " ", Then::MenuAgain},
    {"x", "x", Then::MenuAgain},
};

// Rows 1 to 14 of the credits screen; rows 15 on are empty.
inline std::vector<std::string> CreditsRows() {
  const std::string from16(15, ' ');
  return {
      "",
      "The directory tree is on your disk in a file called GLIMMON.TXT",
      "",
      "",
      "GLIMMON was conceived, designed and programmed by:",
      "",
      from16 + std::string(contact::kLines[0]),
      from16 + std::string(contact::kLines[1]),
      from16 + std::string(contact::kLines[2]),
      from16 + std::string(contact::kLines[3]),
      "",
      "If you have bug reports or suggestions, or if you just",
      "like the program, he'd love to hear from you. Don't be shy.",
      std::string(contact::kInvitation),
  };
}

}  // namespace glimmon::testing
