// The main menu's answers and where each leads, shared by the in-process and
// the terminal tests of the menu.
#pragma once
#include <ostream>
#include <string>
#include <vector>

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

}  // namespace glimmon::testing
