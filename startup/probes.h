#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Introduction, version probe and drive selection; returns with DriveSpec set or ends the program.
void RunStartUpProbes(Glimmon& g);

}  // namespace glimmon
