// Helper threads where the system gives them: a thread that cannot be
// started (a limit of processes, no memory for its stack) leaves its share
// of the work to the threads already there, or to the caller alone.
#pragma once
#include <system_error>
#include <thread>
#include <vector>

namespace glimmon::command {

template <typename Work>
void StartThreads(std::vector<std::thread>& threads, unsigned count, const Work& work) {
  for (unsigned i = 0; i < count; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      return;
    }
  }
}

}  // namespace glimmon::command
