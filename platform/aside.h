// Descriptors whose last close is slow, closed off the caller's path: the
// last close of a large deleted file frees its cached pages, and closing an
// inotify instance waits for the kernel to retire its watches. Neither
// tells the caller anything it needs.
#pragma once
#include "fd/fd.h"

namespace glimmon {

// Closes `fd` on a thread of its own, or here where no thread can start.
void CloseAside(Fd fd);

}  // namespace glimmon
