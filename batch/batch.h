// GLIMMON without a terminal, for scripts: the listing, the parse and the
// report writer of the interactive run, with no screen drawn, no key read
// and no sound; failures are lines on standard error and the exit status.
#pragma once
#include "batch/request.h"

namespace glimmon::batch {

// Exit statuses: 0 complete, 1 incomplete (something failed or could not
// be read; standard error says what). A usage error (2) is the command
// line's, found before a run starts.
inline constexpr int kComplete = 0;
inline constexpr int kIncomplete = 1;

// Runs what `request` asks for (--report or --largest) and returns the
// exit status.
int BatchMain(const Request& request);

}  // namespace glimmon::batch
