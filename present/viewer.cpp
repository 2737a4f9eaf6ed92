#include "present/viewer.h"

#include "flow/flow.h"

namespace glimmon {

void ViewReport(Glimmon&) {}

}  // namespace glimmon
