/*
 * Checks which cue numbers sound, which of them hold the program, and what the WAV binding
 * records. The first two tests ask a recording speaker what was played. The last opens a real
 * speaker, plays the three cues in order, and takes the file apart: Samples strips the header, and
 * Segments rebuilds rests and tones from the lengths of equal samples.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "flow/flow.h"
#include "platform/speaker.h"
#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

using testing::InProcess;

TEST(PlayCue, OnlyOneTwoAndThreeSound) {
  InProcess p;
  p.Run([](Glimmon& g) {
    // Only the 2 at the end may leave an entry, so the first one recorded must be its 38 Hz note.
    for (int cue : {0, 4, -1, 2}) PlayCue(g, cue);
  });
  ASSERT_EQ(p.speaker.played.size(), 1u);
  EXPECT_DOUBLE_EQ(p.speaker.played[0][0].hz, 38);
  EXPECT_EQ(p.speaker.waits, 0) << "cue 2 does not hold the program";
}

TEST(PlayCue, CueOneHoldsTheProgramForItsTune) {
  InProcess p;
  p.Run([](Glimmon& g) { PlayCue(g, 1); });
  ASSERT_EQ(p.speaker.played.size(), 1u);
  EXPECT_EQ(p.speaker.waits, 1);
}

// Reads the 8-bit mono samples of a WAV file.
std::vector<uint8_t> Samples(const std::string& path, int& rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_GE(bytes.size(), 44u);
  // The header is 44 bytes long and holds the rate from byte 24, low byte first.
  rate = static_cast<uint8_t>(bytes[24]) | static_cast<uint8_t>(bytes[25]) << 8 |
         static_cast<uint8_t>(bytes[26]) << 16;
  return std::vector<uint8_t>(bytes.begin() + 44, bytes.end());
}

// Splits the samples into rests and tones: (hz, seconds), a rest's hz 0.
// A tone ends where its half periods change length.
std::vector<Note> Segments(const std::vector<uint8_t>& s, int rate) {
  // Each run of equal samples is one half period of a tone, or a whole rest.
  std::vector<std::pair<uint8_t, size_t>> runs;
  for (uint8_t v : s) {
    if (!runs.empty() && runs.back().first == v) ++runs.back().second;
    else runs.push_back({v, 1});
  }
  std::vector<Note> out;
  // The first half period's length, the number of half periods and their total samples, all for
  // the tone being gathered.
  size_t half = 0, halves = 0, samples = 0;
  auto flush = [&] {
    // Two half periods make one cycle: 96 of them in 0.109375 s give 48 / 0.109375, about 438.9
    // Hz.
    if (halves) out.push_back({halves / 2.0 / (static_cast<double>(samples) / rate),
                               static_cast<double>(samples) / rate});
    half = halves = samples = 0;
  };
  for (size_t k = 0; k < runs.size(); ++k) {
    auto [v, n] = runs[k];
    if (v == 128) {
      flush();
      out.push_back({0, static_cast<double>(n) / rate});
      continue;
    }
    // With a half period of 50, runs of 34 to 66 samples stay in the tone. The 1 is added to n
    // because subtracting it from an unsigned product could wrap.
    if (halves && (n > half * 13 / 10 + 1 || n + 1 < half * 7 / 10)) {
      // A shorter last half period belongs to the tone it ends.
      auto differs = [](size_t a, size_t b) { return a > b * 13 / 10 + 1 || a + 1 < b * 7 / 10; };
      // A 38 Hz tone of 8 / 18.2 s has about 33.4 half periods, so its last run is cut short. That
      // run is a tail because the next one differs from it again; the first run of a new tone is
      // followed by its like.
      bool tail = n < half && (k + 1 == runs.size() || runs[k + 1].first == 128 ||
                               differs(runs[k + 1].second, n));
      if (!tail) flush();
    }
    if (!halves) half = n;
    ++halves;
    samples += n;
  }
  flush();
  return out;
}

TEST(PlayCue, TheWavBindingRecordsTheCuesExactly) {
  testing::TempDir dir;
  std::string wav = (dir.path() / "cues.wav").string();
  // Needed only while the speaker is opened; it is unset afterwards so that later tests do not
  // inherit it.
  setenv("GLIMMON_SOUND", wav.c_str(), 1);
  testing::NullDisplay display;
  auto speaker = OpenSpeaker(display);
  unsetenv("GLIMMON_SOUND");
  testing::ScriptedKeys keys;
  Console console(display, keys);
  Interpreter interpreter;
  FixedClock clock("01-01-2000", "00:00:00");
  Printer printer(OpenPrinterPort((dir.path() / "p").string()));
  Machine m{console, interpreter, clock, printer, *speaker};
  ConsoleProgress progress(console);
  Glimmon g(m, progress);

  auto start = std::chrono::steady_clock::now();
  PlayCue(g, 1);
  double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Two notes and two rests last 0.25 s together; the limit leaves 10 ms of slack.
  EXPECT_GE(held, 0.24) << "cue 1 holds the program while it plays";
  PlayCue(g, 2);
  PlayCue(g, 3);  // queued behind cue 2, never on top of it
  // The file is read only after the queued cues are over and the speaker is destroyed.
  speaker->Wait();
  speaker.reset();

  int rate = 0;
  std::vector<uint8_t> samples = Samples(wav, rate);
  std::vector<Note> seg = Segments(samples, rate);
  ASSERT_EQ(seg.size(), 6u);
  struct Want { double hz, seconds; };
  // Cues 2 and 3 follow each other without a rest, so only the change of half period parts them.
  const Want want[] = {{440, 0.109375}, {0, 0.015625}, {349, 0.109375}, {0, 0.015625},
                       {38, 8 / 18.2}, {990, 0.3 / 18.2}};
  for (size_t k = 0; k < seg.size(); ++k) {
    EXPECT_NEAR(seg[k].seconds, want[k].seconds, 0.001) << "segment " << k;
    // A square wave's measured pitch is off by at most one edge per segment.
    EXPECT_NEAR(seg[k].hz, want[k].hz, want[k].hz * 0.04 + 1 / seg[k].seconds) << "segment " << k;
  }
}

}  // namespace
}  // namespace glimmon
