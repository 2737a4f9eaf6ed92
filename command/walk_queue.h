// The walk's shared queue: the directories waiting for a worker, earliest
// in the listing first, and the lock that guards it.
#pragma once
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "command/listing.h"

namespace glimmon::command {

// Held for a step of the queue at a time: a thread that finds it taken
// spins a little before it sleeps in the kernel.
class QueueLock {
 public:
  QueueLock() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  ~QueueLock() { pthread_mutex_destroy(&mutex_); }
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;
  void lock() { pthread_mutex_lock(&mutex_); }
  void unlock() { pthread_mutex_unlock(&mutex_); }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

 private:
  pthread_mutex_t mutex_;
};

// A heap of directories by their keys. It holds no node: each stays its
// parent's until the writer takes it.
class DirQueue {
 public:
  bool Empty() const { return heap_.empty(); }
  void Push(DirNode* node) {
    heap_.push_back({LeadOf(node->key), node});
    std::push_heap(heap_.begin(), heap_.end(), Later());
  }
  DirNode* Pop() {
    std::pop_heap(heap_.begin(), heap_.end(), Later());
    DirNode* node = heap_.back().node;
    heap_.pop_back();
    return node;
  }
  // A queued node the writer lists itself leaves the queue, which must hold
  // no node the writer may be done with. Every node before it has been
  // listed, so it is the earliest there.
  void Remove(DirNode* node) {
    if (!heap_.empty() && heap_.front().node == node) {
      Pop();
      return;
    }
    auto at = std::find_if(heap_.begin(), heap_.end(), [&](const Queued& q) { return q.node == node; });
    if (at == heap_.end()) return;
    heap_.erase(at);
    std::make_heap(heap_.begin(), heap_.end(), Later());
  }

 private:
  // A directory with its key's first eight bytes as a number that compares
  // as they do (zeros past the end): ordering the heap seldom has to reach
  // into the node for the whole key, and an entry takes sixteen bytes.
  struct Queued {
    uint64_t lead;
    DirNode* node;
  };
  static uint64_t LeadOf(const std::string& key) {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, key.data(), std::min<size_t>(key.size(), sizeof bytes));
    uint64_t lead;
    std::memcpy(&lead, bytes, 8);
    return __builtin_bswap64(lead);
  }
  struct Later {
    bool operator()(const Queued& a, const Queued& b) const {
      if (a.lead != b.lead) return a.lead > b.lead;
      return a.node->key > b.node->key;
    }
  };
  std::vector<Queued> heap_;  // earliest in the listing on top
};

}  // namespace glimmon::command
