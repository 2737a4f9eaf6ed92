// The building pass as the listing capture runs it: the work file is
// written piece by piece (cut anywhere, also inside a line end) and each
// piece read behind it, then the rest once the writer is done.
#pragma once
#include <cstddef>
#include <string>

#include "model/glimmon.h"

namespace glimmon::testing {

// Writes `listing` into GLIMMON.TMP in the current folder in pieces of
// `piece` bytes (0: whole) and builds the branch table from what is read.
void FeedListing(Glimmon& g, const std::string& listing, size_t piece = 0);

}  // namespace glimmon::testing
