// What the program undoes on every way out: a normal end, a deadly signal,
// Ctrl+C and a closed terminal. Every child (the command interpreter, a
// spooler) runs in a process group of its own and is known here while it
// lives, so that none outlives the program; the work file is removed.
#pragma once
#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <string>

namespace glimmon {

// How long a child may take to end after SIGTERM before SIGKILL follows.
inline constexpr std::chrono::milliseconds kChildGrace{500};

// Starts `path` with `argv` as the leader of a new process group, with the
// signals the program handles or ignores back at their defaults, and
// registers it. Returns 0 or the errno of the failure.
int SpawnChild(pid_t& pid, const char* path, const posix_spawn_file_actions_t* actions,
               char* const argv[]);
// `pid` has been waited for. Its group is forgotten when nothing of it is
// left; what is left (a command its pipeline started) is stopped at the end.
void ChildReaped(pid_t pid);
// Stops `pid`'s whole group: SIGTERM, then SIGKILL after the grace; reaps
// `pid` and forgets it.
void StopChild(pid_t pid);

// The file the commands write into (a name in the current directory): it
// is removed at the end once a child has been started, and never before,
// so that a file this run did not write is left alone.
void SetWorkFile(const std::string& name);

// Files this run is writing under a temporary name, removed at the end
// unless kept (a name, absolute, that no one else uses).
void RemoveAtEnd(const std::string& path);
void KeepAtEnd(const std::string& path);

// Stops every registered child with its group and removes the work file
// and the temporary files. Only
// the process that registered them acts; async-signal-safe, and done again
// at exit by itself.
void CleanUp();

// Tests shorten the grace so that a child which ignores SIGTERM costs
// milliseconds.
void SetChildGrace(std::chrono::milliseconds grace);

}  // namespace glimmon
