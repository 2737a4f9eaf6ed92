#pragma once
#include "flow/glimmon.h"

namespace glimmon {

// Writes GLIMMON.TXT from the branch table and stores the report's width.
void WriteReport(Glimmon& g);

}  // namespace glimmon
