#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Draws every directory row's tree line (branch::kTreeLine) from its depth and name
// and sets TreeWidth. `deepest` is the deepest depth the parser met; the
// passes go over the levels 1 to `deepest`. Touches no file or screen.
void RefineTree(Glimmon& g, int deepest);

}  // namespace glimmon
