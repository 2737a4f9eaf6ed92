#include "scan/parser.h"

#include "flow/flow.h"

namespace glimmon {

void ParseListing(Glimmon&) {}

}  // namespace glimmon
