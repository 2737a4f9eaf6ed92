#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Has the command interpreter write the recursive listing of DriveSpec into
// GLIMMON.TMP. When the command failed (and the failure was passed over),
// says so and sets ListingIncomplete; no work file is left then.
void CaptureListing(Glimmon& g);

}  // namespace glimmon
