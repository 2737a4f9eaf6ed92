#include "present/main_menu.h"

#include "flow/flow.h"

namespace glimmon {

void MainMenu(Glimmon&) {}

}  // namespace glimmon
