// The speaker: tones of a frequency and length. A sound starts at once when
// the speaker is quiet, otherwise right after the sound before it, so sounds
// never play on top of each other. Bound by GLIMMON_SOUND.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace glimmon {

class Display;

struct Note {
  double hz;       // 0 is a rest
  double seconds;
};

inline constexpr double kTicksPerSecond = 18.2;

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Queues the notes behind what is sounding and returns (one step).
  virtual void Play(const std::vector<Note>& notes) = 0;
  // Returns when everything queued has sounded.
  virtual void Wait() = 0;
};

// Keeps the time line of what is queued and waits in real time; the
// subclasses only make the sound.
class TimedSpeaker : public Speaker {
 public:
  void Play(const std::vector<Note>& notes) override;
  void Wait() override;

 protected:
  virtual void Sound(const std::vector<Note>& notes) = 0;

 private:
  std::chrono::steady_clock::time_point busy_until_{};
};

// GLIMMON_SOUND: unset, real tones where the build has a sound device, else
// the terminal bell; "bell"; "off"; a path ending in ".wav" receives every
// tone as a square wave of its exact frequency and length, rests included.
std::unique_ptr<Speaker> OpenSpeaker(Display& display);

// Records what is played, without waiting: for in-process tests.
class RecordingSpeaker : public Speaker {
 public:
  void Play(const std::vector<Note>& notes) override { played.push_back(notes); }
  void Wait() override { ++waits; }
  std::vector<std::vector<Note>> played;
  int waits = 0;
};

}  // namespace glimmon
