#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Prints the printer test page.
void PrintTestPage(Glimmon& g);

}  // namespace glimmon
