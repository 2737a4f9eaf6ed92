#pragma once
#include "model/glimmon.h"

namespace glimmon {

// The menu: screen, printer or quit; returns after the credits screen.
void MainMenu(Glimmon& g);

}  // namespace glimmon
