#include "platform/aside.h"

#include <system_error>
#include <thread>
#include <utility>

namespace glimmon {

void CloseAside(Fd fd) {
  if (!fd.IsOpen()) return;
  try {
    // The process may end first: its exit then finishes the close.
    std::thread([held = std::move(fd)]() mutable { held.Reset(); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the lambda that holds the descriptor is gone
    // with the failed start, and closed it here.
  }
}

}  // namespace glimmon
