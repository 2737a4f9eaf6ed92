#include "platform/cleanup.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace glimmon {
namespace {

// Fixed slots, so that a signal handler can read them at any moment. A
// slot holds the pid of a group leader (its group's id), or 0.
constexpr int kSlots = 64;
std::atomic<pid_t> g_children[kSlots];
std::atomic<pid_t> g_owner{0};
std::atomic<long> g_grace_ms{kChildGrace.count()};
char g_work_file[4096];  // or empty
std::atomic<bool> g_child_started{false};
// Temporary files: a slot is claimed (1) while its name is copied in and
// published (2); only published names are removed.
constexpr int kTemporaries = 4;
char g_temporaries[kTemporaries][4096];
std::atomic<int> g_temporary_state[kTemporaries];

// The signals the program handles (or ignores), held off while a child is
// being started and registered, so that no end can come between the two,
// and back at their defaults in the child. An ignored SIGXFSZ would
// otherwise pass through exec into every interpreter and spooler, which a
// shell there may not even undo; glimmon-command ignores it itself.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGXFSZ}) sigaddset(&set, sig);
  return set;
}

void AtExit() { CleanUp(); }

void Arm() {
  if (g_owner.load() == getpid()) return;
  g_owner = getpid();
  // What a child leaves behind (a pipeline's other commands) becomes ours
  // when the child ends, so that it can be stopped and reaped too.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::atexit(AtExit);
}

long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void Pause(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// True when no member of `group` is left. The program is the subreaper of
// its children's descendants, so every member that has ended is reaped here.
bool Gone(pid_t group) {
  int status;
  while (waitpid(-group, &status, WNOHANG) > 0) {
  }
  return kill(-group, 0) != 0 && errno == ESRCH;
}

// Waits up to the grace for every group of `groups` to be gone.
bool AwaitGone(const pid_t* groups, int count) {
  long deadline = NowMs() + g_grace_ms.load();
  for (;;) {
    bool all_gone = true;
    for (int i = 0; i < count; ++i)
      if (groups[i] > 0 && !Gone(groups[i])) all_gone = false;
    if (all_gone) return true;
    if (NowMs() >= deadline) return false;
    Pause(2);
  }
}

// Async-signal-safe: the groups of `groups` (0 entries skipped) are asked
// to end, and killed when the grace has passed.
void StopGroups(const pid_t* groups, int count) {
  for (int i = 0; i < count; ++i)
    if (groups[i] > 0) kill(-groups[i], SIGTERM);
  if (AwaitGone(groups, count)) return;
  for (int i = 0; i < count; ++i)
    if (groups[i] > 0) kill(-groups[i], SIGKILL);
  // SIGKILL is not refused; the wait is only for the kernel to reap, and
  // bounded all the same (a process stuck in a device is not ours to fix).
  AwaitGone(groups, count);
}

void Forget(pid_t pid) {
  for (auto& slot : g_children) {
    pid_t expected = pid;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

bool Place(pid_t pid) {
  for (auto& slot : g_children) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, pid)) return true;
  }
  return false;
}

// Takes a slot, freeing those of groups that are gone when none is free.
bool Register(pid_t pid) {
  if (Place(pid)) return true;
  for (auto& slot : g_children)
    if (pid_t group = slot.load(); group > 0 && Gone(group)) Forget(group);
  return Place(pid);
}

}  // namespace

int SpawnChild(pid_t& pid, const char* path, const posix_spawn_file_actions_t* actions,
               char* const argv[]) {
  Arm();
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t handled = HandledSignals(), none, previous;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &handled);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  sigprocmask(SIG_BLOCK, &handled, &previous);
  int err = posix_spawn(&pid, path, actions, &attr, argv, environ);
  if (err == 0) g_child_started = true;
  if (err == 0 && !Register(pid)) {
    // More live groups than slots never happens; one that found none
    // must still not outlive the program.
    StopGroups(&pid, 1);
    err = EAGAIN;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  posix_spawnattr_destroy(&attr);
  return err;
}

void ChildReaped(pid_t pid) {
  if (Gone(pid)) Forget(pid);
}

void StopChild(pid_t pid) {
  if (pid <= 0) return;
  StopGroups(&pid, 1);
  Forget(pid);
}

void SetWorkFile(const std::string& name) {
  Arm();
  size_t n = name.size() < sizeof g_work_file ? name.size() : 0;
  std::memcpy(g_work_file, name.data(), n);
  g_work_file[n] = '\0';
}

void RemoveAtEnd(const std::string& path) {
  Arm();
  if (path.size() >= sizeof g_temporaries[0]) return;
  for (int i = 0; i < kTemporaries; ++i) {
    int free = 0;
    if (!g_temporary_state[i].compare_exchange_strong(free, 1)) continue;
    std::memcpy(g_temporaries[i], path.c_str(), path.size() + 1);
    g_temporary_state[i] = 2;
    return;
  }
}

void KeepAtEnd(const std::string& path) {
  for (int i = 0; i < kTemporaries; ++i)
    if (g_temporary_state[i].load() == 2 && path == g_temporaries[i]) g_temporary_state[i] = 0;
}

void CleanUp() {
  if (g_owner.load() != getpid()) return;  // a child of ours, not us
  pid_t groups[kSlots];
  for (int i = 0; i < kSlots; ++i) groups[i] = g_children[i].exchange(0);
  StopGroups(groups, kSlots);
  // unlink never follows a link.
  if (g_child_started.load() && g_work_file[0]) unlink(g_work_file);
  for (int i = 0; i < kTemporaries; ++i) {
    int published = 2;
    if (g_temporary_state[i].compare_exchange_strong(published, 0)) unlink(g_temporaries[i]);
  }
}

void SetChildGrace(std::chrono::milliseconds grace) { g_grace_ms = grace.count(); }

}  // namespace glimmon
