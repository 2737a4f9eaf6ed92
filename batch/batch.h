// GLIMMON without a terminal, for scripts: the listing, the parse and the
// report writer of the interactive run, with no screen drawn, no key read
// and no sound; failures are lines on standard error and the exit status.
#pragma once

namespace glimmon::batch {

// Exit statuses: 0 complete, 1 incomplete (something failed or could not
// be read; standard error says what), 2 a usage error.
inline constexpr int kComplete = 0;
inline constexpr int kIncomplete = 1;
inline constexpr int kUsageError = 2;

// Runs `glimmon ARGS...` when its first argument is a batch option (see
// batch/options.h) and returns the exit status.
int BatchMain(int argc, char** argv);

}  // namespace glimmon::batch
