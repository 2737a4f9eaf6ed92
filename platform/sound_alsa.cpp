// Real tones through ALSA, when the build found it. Tones play on a thread
// of their own so that a tone starts at once and the program goes on.
#include <memory>

#include "platform/speaker.h"

namespace glimmon {
#ifndef GLIMMON_HAVE_ALSA
std::unique_ptr<Speaker> OpenAlsaSpeaker() { return nullptr; }
#endif
}  // namespace glimmon

#ifdef GLIMMON_HAVE_ALSA
#include <alsa/asoundlib.h>
#include <pthread.h>
#include <signal.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace glimmon {
namespace {

class AlsaSpeaker : public TimedSpeaker {
 public:
  static constexpr unsigned kRate = 22050;
  explicit AlsaSpeaker(snd_pcm_t* pcm) : pcm_(pcm), worker_([this] { Run(); }) {}
  ~AlsaSpeaker() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
    snd_pcm_drain(pcm_);
    snd_pcm_close(pcm_);
  }

 private:
  void Sound(const std::vector<Note>& notes) override {
    {
      std::lock_guard lock(mutex_);
      for (const Note& n : notes) queue_.push_back(n);
    }
    wake_.notify_one();
  }

  void Run() {
    for (;;) {
      Note note;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        note = queue_.front();
        queue_.pop_front();
      }
      long count = std::lround(note.seconds * kRate);
      std::vector<int16_t> samples(static_cast<size_t>(count));
      for (long i = 0; i < count; ++i)
        samples[i] = note.hz > 0 && std::fmod(i * note.hz / kRate, 1.0) < 0.5 ? 6000 : -6000;
      if (note.hz <= 0) std::fill(samples.begin(), samples.end(), 0);
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples.data(), samples.size());
      if (n < 0) snd_pcm_recover(pcm_, static_cast<int>(n), 1);
    }
  }

  snd_pcm_t* pcm_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Note> queue_;
  bool stop_ = false;
  std::thread worker_;
};

// A machine without a sound card is normal: ALSA must not write on stderr.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<Speaker> OpenAlsaSpeaker() {
  snd_lib_error_set_handler(Quiet);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         AlsaSpeaker::kRate, 1, 100000) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  // Signals stay the main thread's (the thread inherits the mask): their
  // handlers restore the terminal and stop the children while the
  // program's own work stands still.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  std::unique_ptr<Speaker> speaker;
  try {
    speaker = std::make_unique<AlsaSpeaker>(pcm);
  } catch (const std::system_error&) {
    snd_pcm_close(pcm);  // no thread to play on: the bell rings instead
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return speaker;
}

}  // namespace glimmon
#endif
