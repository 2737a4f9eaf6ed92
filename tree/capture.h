#pragma once
#include <string>

#include "model/glimmon.h"

namespace glimmon {

// Has the command interpreter write the recursive listing of DriveSpec into
// GLIMMON.TMP. A listing that holds no directory or lacks its closing
// summary fails like a command that did not end well (62 in stage 70, as
// input that ends too soon). When the command failed (and the failure was
// passed over), says so and sets ListingIncomplete; no work file is left
// then.
void CaptureListing(Glimmon& g);

// What is wrong with a listing, in a line that names what was listed
// ("drive C:", a folder).
std::string ListingFaultText(ListingFault fault, const std::string& listed);

}  // namespace glimmon
