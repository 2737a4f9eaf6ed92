#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Has the command interpreter write the recursive listing of DriveSpec into GLIMMON.TMP.
void CaptureListing(Glimmon& g);

}  // namespace glimmon
