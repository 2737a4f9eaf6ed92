// The descriptors of one listing, kept within the process's limit however
// wide or deep the tree. A directory keeps its descriptor while its
// subdirectories wait to be opened from it only while the budget allows;
// past that, a subdirectory is opened along its path from the start of the
// listing (two descriptors at a time) and checked to be the one read.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "fd/fd.h"

namespace glimmon::command {

// Descriptors a listing needs free beside standard input, output and error:
// the start directory's copy, and two to open a directory along its path.
inline constexpr int kLeastFree = 3;

// 0 when `n` more descriptors can be opened now (each is closed again),
// else EMFILE or ENFILE.
int CanOpen(int n);

// Why a listing stops when the process may not open enough files (after
// EMFILE or ENFILE): the one line on stderr, naming the limit.
std::string LimitLine(int error);

class Descriptors {
 public:
  // `start` is the directory the listing starts in (a copy is held);
  // `workers` the worker threads wanted beside the writer. Two descriptors
  // are reserved for each listing thread allowed; the rest may be kept.
  Descriptors(int start, unsigned workers);

  // Worker threads the limit allows.
  unsigned Workers() const { return workers_; }
  // EMFILE or ENFILE when not even the start's copy could be held: the
  // listing cannot go on.
  int Exhausted() const { return start_error_; }

  // A directory with subdirectories to come: may it keep its descriptor?
  bool TryKeep();
  // A kept descriptor was closed.
  void GiveBack();

  // Opens `name` in `at` as a directory to read, again after EMFILE/ENFILE
  // while there is hope of room. On failure `error` is set; EMFILE or
  // ENFILE then means that no room will come.
  Fd OpenAt(int at, const char* name, int& error);
  // Opens the directory at `names` below the start (outermost first); one
  // that is not `dev`/`ino` (replaced since it was read) fails as ENOENT.
  Fd OpenAlong(const std::vector<const std::string*>& names, dev_t dev, ino_t ino, int& error);

  // Each listing thread says when it may list and when it waits for work
  // or for another thread, so that a wait for room knows who may still
  // give a descriptor back. Not once a directory: the count is shared by
  // every thread.
  void Enter() { listing_.fetch_add(1); }
  void Leave();
  class Listing {
   public:
    explicit Listing(Descriptors& d) : d_(d) { d_.Enter(); }
    ~Listing() { d_.Leave(); }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

   private:
    Descriptors& d_;
  };

 private:
  // After EMFILE or ENFILE: stops keeping descriptors and waits until one is
  // given back. False when none can be: nothing is kept, or every thread
  // that lists is waiting too.
  bool WaitForRoom();
  void Notify();

  Fd start_;
  int start_error_ = 0;
  unsigned workers_ = 0;
  std::atomic<long> room_to_keep_{0}, kept_{0};
  std::atomic<unsigned long> given_back_{0};
  std::atomic<unsigned> listing_{0}, waiting_{0};
  std::mutex mutex_;
  std::condition_variable room_;
};

}  // namespace glimmon::command
