#include "scan/capture.h"

#include "flow/flow.h"

namespace glimmon {

void CaptureListing(Glimmon&) {}

}  // namespace glimmon
