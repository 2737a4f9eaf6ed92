#include "present/print_menu.h"

#include "flow/flow.h"

namespace glimmon {

void PrintMenu(Glimmon&) {}

}  // namespace glimmon
