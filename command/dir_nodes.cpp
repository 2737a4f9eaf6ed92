// The life of a directory in the walk: made from its lister's pool, given
// back there when the writer is done with it, and made again.
#include <atomic>
#include <string>
#include <vector>

#include "command/listing.h"

namespace glimmon::command {
namespace {

// Room a reused directory keeps: a usual directory's. A wider list or a
// longer path is let go, so that one wide or deep directory does not
// leave its room with every node that once held it.
constexpr size_t kKeptChildren = 64, kKeptText = 256;

template <class Room>
void Trim(Room& room, size_t kept) {
  if (room.capacity() > kept) Room().swap(room);
}

}  // namespace

DirNode::DirNode() = default;
DirNode::~DirNode() = default;

void DirNode::Reuse() {
  parent = nullptr;
  name.clear();
  key.clear();
  dev = 0;
  ino = 0;
  mtime = parent_mtime = 0;
  drive_root = false;
  path.clear();
  fd.Reset();
  kept = false;
  unopened.store(0, std::memory_order_relaxed);
  walk_state.store(0, std::memory_order_relaxed);
  by_worker = false;
  vanished = false;
  stop_error = 0;
  unreadable = false;
  error.clear();
  shown = files = 0;
  bytes = 0;
  block.clear();
  maker = nullptr;
  ahead = 0;
  links.clear();
  summary_pending = false;
  children.clear();
  wide.reset();
  next_free = nullptr;
  Trim(children, kKeptChildren);
  Trim(path, kKeptText);
  Trim(name, kKeptText);
  Trim(key, kKeptText);
  Trim(error, 0);
  Trim(block, 0);
  Trim(links, 0);
}

void NodeReturn::operator()(DirNode* node) const {
  // What it still holds below it goes back too, a node at a time rather
  // than by recursion: a walk that stopped early may leave a deep subtree.
  node->next_free = nullptr;
  for (DirNode* todo = node; todo;) {
    DirNode* done = todo;
    todo = done->next_free;
    for (NodeHold& child : done->children) {
      if (DirNode* below = child.release()) {
        below->next_free = todo;
        todo = below;
      }
    }
    done->children.clear();
    done->fd.Reset();  // its descriptor is not held while it waits
    done->wide.reset();
    if (done->pool)
      done->pool->Give(done);
    else
      delete done;
  }
}

NodePool::~NodePool() {
  Free(kept_);
  Free(given_.load(std::memory_order_acquire));
}

void NodePool::Free(DirNode* list) {
  while (list) {
    DirNode* next = list->next_free;
    delete list;
    list = next;
  }
}

NodeHold NodePool::Make() {
  if (!kept_) kept_ = given_.exchange(nullptr, std::memory_order_acquire);
  DirNode* node = kept_;
  if (!node) {
    node = new DirNode;
    node->pool = this;
    return NodeHold(node);
  }
  kept_ = node->next_free;
  node->Reuse();
  return NodeHold(node);
}

void NodePool::Give(DirNode* node) {
  DirNode* head = given_.load(std::memory_order_relaxed);
  do {
    node->next_free = head;
  } while (!given_.compare_exchange_weak(head, node, std::memory_order_release, std::memory_order_relaxed));
}

}  // namespace glimmon::command
