#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Shows the counts of the branch table that the listing capture built,
// deletes GLIMMON.TMP, and refines the tree. After a listing that did not
// complete the table is emptied and nothing is shown.
void ParseListing(Glimmon& g);

}  // namespace glimmon
