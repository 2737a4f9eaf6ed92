#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Runs every stage once, in order, and ends the program; never returns
// normally (the end arrives as ProgramEnd).
[[noreturn]] void RunMainSequence(Glimmon& g);

}  // namespace glimmon
