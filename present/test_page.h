#pragma once
#include "flow/glimmon.h"

namespace glimmon {

// Prints the printer test page.
void PrintTestPage(Glimmon& g);

}  // namespace glimmon
