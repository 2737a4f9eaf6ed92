#include "command/descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace glimmon::command {
namespace {

constexpr int kReadFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kSearchFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr long kSpare = 4;  // for what else the process may open meanwhile

// Descriptors open now; half the limit when that cannot be told.
long OpenNow(long limit) {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return limit / 2;
  long n = 0;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n - 1;  // the one that read the list
}

bool TooMany(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace

int CanOpen(int n) {
  std::vector<Fd> held;
  for (int i = 0; i < n; ++i) {
    held.emplace_back(open("/", O_PATH | O_CLOEXEC));
    if (!held.back().IsOpen() && TooMany(errno)) return errno;
  }
  return 0;
}

std::string LimitLine(int error) {
  rlimit limit{};
  if (error == EMFILE && getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return "The limit of open files, " + std::to_string(limit.rlim_cur) + ", is too low to list the drive";
  return "The system's table of open files is full: the drive cannot be listed";
}

Descriptors::Descriptors(int start, unsigned workers) : start_(fcntl(start, F_DUPFD_CLOEXEC, 0)) {
  if (!start_.IsOpen()) start_error_ = TooMany(errno) ? errno : EMFILE;
  rlimit limit{};
  long max = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                 ? static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1 << 30))
                 : 1 << 20;
  long room = max - OpenNow(max) - kSpare;
  // At most half the room goes to the threads (two each, the writer too).
  long fit = room / 4 - 1;
  workers_ = static_cast<unsigned>(std::clamp<long>(fit, 0, workers));
  room_to_keep_ = std::max(0L, room - 2 * (static_cast<long>(workers_) + 1));
}

bool Descriptors::TryKeep() {
  long kept = kept_.load();
  do {
    if (kept >= room_to_keep_.load()) return false;
  } while (!kept_.compare_exchange_weak(kept, kept + 1));
  return true;
}

void Descriptors::Notify() {
  if (waiting_.load() == 0) return;
  { std::lock_guard<std::mutex> lock(mutex_); }  // a waiter is asleep or sees the change
  room_.notify_all();
}

void Descriptors::GiveBack() {
  kept_.fetch_sub(1);
  given_back_.fetch_add(1);
  Notify();
}

void Descriptors::Leave() {
  listing_.fetch_sub(1);
  Notify();
}

bool Descriptors::WaitForRoom() {
  std::unique_lock<std::mutex> lock(mutex_);
  room_to_keep_.store(0);  // what is kept now is given back as its children open
  const unsigned long seen = given_back_.load();
  waiting_.fetch_add(1);
  room_.notify_all();  // another waiter may now see that all are waiting
  room_.wait(lock, [&] {
    return given_back_.load() != seen || kept_.load() == 0 || waiting_.load() >= listing_.load();
  });
  waiting_.fetch_sub(1);
  return given_back_.load() != seen;
}

Fd Descriptors::OpenAt(int at, const char* name, int& error) {
  for (;;) {
    Fd fd(openat(at, name, kReadFlags));
    if (fd.IsOpen()) return fd;
    error = errno;
    if (!TooMany(error) || !WaitForRoom()) return fd;
  }
}

Fd Descriptors::OpenAlong(const std::vector<const std::string*>& names, dev_t dev, ino_t ino,
                          int& error) {
  Fd at;
  for (size_t i = 0; i < names.size(); ++i) {
    const int base = at.IsOpen() ? at.Get() : start_.Get();
    // Only the last one is read; the others need only be searched.
    const int flags = i + 1 == names.size() ? kReadFlags : kSearchFlags;
    Fd next;
    for (;;) {
      next.Reset(openat(base, names[i]->c_str(), flags));
      if (next.IsOpen()) break;
      error = errno;
      if (!TooMany(error) || !WaitForRoom()) return next;
    }
    at = std::move(next);
  }
  struct stat st;
  if (fstat(at.Get(), &st) != 0) {
    error = errno;
    return Fd();
  }
  if (st.st_dev != dev || st.st_ino != ino) {
    error = ENOENT;
    return Fd();
  }
  return at;
}

}  // namespace glimmon::command
