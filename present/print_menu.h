#pragma once
#include "model/glimmon.h"

namespace glimmon {

// The print menu: set-up, test page and printing of GLIMMON.TXT.
void PrintMenu(Glimmon& g);

}  // namespace glimmon
