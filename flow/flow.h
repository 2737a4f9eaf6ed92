// The operations of program flow that every stage may call.
#pragma once
#include "flow/numbers.h"
#include "flow/stages.h"
#include "model/glimmon.h"

namespace glimmon {

// Draws the three-line frame on rows 1-3 and leaves an empty text window
// on rows 4-25, colour 7, cursor on row 4, column 1.
void DrawScreenFrame(Glimmon& g);

// Closes every file and ends the program with exit status 0, leaving the
// screen and every file as they are. Does not return.
[[noreturn]] void EndProgram(Glimmon& g);

// Plays cue 1 (a two-note tune; the program waits for it), 2 or 3 (a tone;
// the program goes on). Any other number plays nothing.
void PlayCue(Glimmon& g, int cue);

// The one routine that decides what happens after a failure; it may end
// the program when the user presses ESC at one of its prompts.
RecoveryAction RecoverFromError(Glimmon& g, int error, int stage);

// Arms RecoverFromError for every failure from now on.
void ArmErrorRecovery(Glimmon& g);

}  // namespace glimmon
