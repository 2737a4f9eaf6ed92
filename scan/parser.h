#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Counts and builds the branch table from GLIMMON.TMP, deletes it, and
// refines the tree. After a listing that did not complete the table stays
// empty and nothing is read.
void ParseListing(Glimmon& g);

}  // namespace glimmon
