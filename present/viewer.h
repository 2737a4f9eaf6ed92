#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Shows GLIMMON.TXT on the whole screen, scrolled by the cursor keys until ESC.
void ViewReport(Glimmon& g);

}  // namespace glimmon
