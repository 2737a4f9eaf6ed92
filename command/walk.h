// The parallel walk: worker threads list whole directories, earliest in
// output order first, while one writer emits the blocks in exactly the order
// of the listing (each directory before its subdirectories, each subtree
// together). Only a bounded number of finished blocks may wait for the
// writer, so memory follows the directories in flight, not the tree's size.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "command/listing.h"

namespace glimmon::command {

struct WalkTotals {
  uint64_t files = 0, shown = 0, blocks = 0;
  ByteCount bytes = 0;
  // EMFILE or ENFILE when the walk stopped for want of descriptors, ENOMEM
  // for want of memory, before the first directory it could not list.
  int stop_error = 0;
};

// Calls `emit` for each listed directory in output order (vanished ones are
// passed over), on the calling thread: once with its block, or for a wide
// directory once per piece. `emit` returns false to stop the walk; so does
// a directory that no descriptor or no memory can be had for.
WalkTotals Walk(const ListingConfig& config, NodeHold start, unsigned threads,
                const Emit& emit);

// Threads to use: the processors this process may run on, lowered by
// GLIMMON_COMMAND_THREADS when that is set.
unsigned WalkThreads();

}  // namespace glimmon::command
