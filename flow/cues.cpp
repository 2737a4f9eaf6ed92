#include "flow/flow.h"

namespace glimmon {

void PlayCue(Glimmon& g, int cue) {
  StageScope scope(stage::kSoundCues);
  Speaker& speaker = g.machine.speaker;
  // A cue may hold the program; what it sounds for must be on the screen.
  g.machine.console.Flush();
  if (cue == 1) {
    // Two sixteenth notes at 120 quarter notes a minute: each sounds for
    // seven eighths of its 0.125 s and rests for the last eighth.
    constexpr double kNote = 0.125;
    speaker.Play({{440, kNote * 7 / 8}, {0, kNote / 8}, {349, kNote * 7 / 8}, {0, kNote / 8}});
    speaker.Wait();
  }
  if (cue == 2) speaker.Play({{38, 8 / kTicksPerSecond}});
  if (cue == 3) speaker.Play({{990, 0.3 / kTicksPerSecond}});
}

}  // namespace glimmon
