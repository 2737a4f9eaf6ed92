/*
 * Plays lists of notes through one of several outputs and keeps time for them. Play waits out the
 * previous notes, hands the new ones to the output's Sound and notes when they will end, without
 * waiting for that itself. OpenSpeaker picks the output from GLIMMON_SOUND and falls back to the
 * terminal bell.
 */
#include "platform/speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "platform/display.h"
#include "platform/errors.h"
#include "platform/step.h"

namespace glimmon {

void TimedSpeaker::Play(const std::vector<Note>& notes) {
  Wait();
  double total = 0;
  for (const Note& n : notes) total += n.seconds;
  Step([&] { Sound(notes); });
  // Counted from Sound's return and set only if the step did not throw. Two notes of 0.25 s hold
  // back the next Play for half a second.
  busy_until_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(total));
}

void TimedSpeaker::Wait() { std::this_thread::sleep_until(busy_until_); }

namespace {

// Makes no sound, yet Play still keeps the notes' time, so the program's pace stays the same.
class SilentSpeaker : public TimedSpeaker {
  void Sound(const std::vector<Note>&) override {}
};

class BellSpeaker : public TimedSpeaker {
 public:
  explicit BellSpeaker(Display& display) : display_(display) {}

 private:
  // One bell for the whole list, however many notes it has.
  void Sound(const std::vector<Note>&) override { display_.Bell(); }
  Display& display_;
};

// 8-bit mono PCM; the header is rewritten after every sound so the file is
// complete whenever the program ends.
class WavSpeaker : public TimedSpeaker {
 public:
  static constexpr int kRate = 44100;
  explicit WavSpeaker(std::string path) : path_(std::move(path)) {}
  ~WavSpeaker() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  void Sound(const std::vector<Note>& notes) override {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd_ < 0) RaiseErrno("open " + path_);
      WriteHeader();
    }
    std::string samples;
    for (const Note& n : notes) {
      long count = std::lround(n.seconds * kRate);
      for (long i = 0; i < count; ++i) {
        uint8_t v = 128;
        // A square wave around 128, the silent level a rest keeps. At 441 Hz a period is 100
        // samples: 50 at 224, then 50 at 32.
        if (n.hz > 0) v = std::fmod(static_cast<double>(i) * n.hz / kRate, 1.0) < 0.5 ? 224 : 32;
        samples.push_back(static_cast<char>(v));
      }
    }
    // Samples go after the 44 header bytes and those already written; data_ grows only after a
    // full write, so a failed one leaves the offset unchanged.
    if (::pwrite(fd_, samples.data(), samples.size(), 44 + data_) != static_cast<ssize_t>(samples.size()))
      RaiseErrno("write " + path_);
    data_ += samples.size();
    WriteHeader();
  }

  void WriteHeader() {
    auto u32 = [](std::string& s, uint32_t v) {
      for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [](std::string& s, uint16_t v) {
      s.push_back(static_cast<char>(v & 0xff));
      s.push_back(static_cast<char>(v >> 8));
    };
    std::string h = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44: 22050 samples give
    // 22086.
    u32(h, static_cast<uint32_t>(36 + data_));
    h += "WAVEfmt ";
    u32(h, 16);
    u16(h, 1);  // PCM
    u16(h, 1);  // mono
    u32(h, kRate);
    u32(h, kRate);  // bytes per second
    u16(h, 1);
    u16(h, 8);
    h += "data";
    u32(h, static_cast<uint32_t>(data_));
    if (::pwrite(fd_, h.data(), h.size(), 0) != static_cast<ssize_t>(h.size()))
      RaiseErrno("write " + path_);
  }

  std::string path_;
  int fd_ = -1;
  size_t data_ = 0;
};

}  // namespace

std::unique_ptr<Speaker> OpenAlsaSpeaker();  // sound_alsa.cpp; null when unavailable

std::unique_ptr<Speaker> OpenSpeaker(Display& display) {
  std::string binding;
  if (const char* s = std::getenv("GLIMMON_SOUND")) binding = s;
  if (binding == "off") return std::make_unique<SilentSpeaker>();
  if (binding == "bell") return std::make_unique<BellSpeaker>(display);
  // The name needs something before the ending: ".wav" alone is not taken as a file.
  if (binding.size() > 4 && binding.compare(binding.size() - 4, 4, ".wav") == 0)
    return std::make_unique<WavSpeaker>(binding);
  // Reached when the variable is unset or holds any other value.
  if (auto alsa = OpenAlsaSpeaker()) return alsa;
  return std::make_unique<BellSpeaker>(display);
}

}  // namespace glimmon
