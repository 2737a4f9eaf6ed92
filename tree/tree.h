#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Draws every directory row's tree line (branch::kTreeLine) from its depth and name
// and sets TreeWidth. The passes go over the levels 1 to the deepest row's
// depth, taken from the rows themselves. Touches no file or screen.
void RefineTree(Glimmon& g);

}  // namespace glimmon
