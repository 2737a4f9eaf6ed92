#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Counts and builds the branch table from GLIMMON.TMP, deletes it, and refines the tree.
void ParseListing(Glimmon& g);

}  // namespace glimmon
