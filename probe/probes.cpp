/*
 * Defines the start-up probe entry point, whose body does nothing.
 */
#include "probe/probes.h"

#include "flow/flow.h"

namespace glimmon {

void RunStartUpProbes(Glimmon&) {}

}  // namespace glimmon
