#include "present/test_page.h"

#include "flow/flow.h"

namespace glimmon {

void PrintTestPage(Glimmon&) {}

}  // namespace glimmon
