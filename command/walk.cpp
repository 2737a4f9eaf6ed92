#include "command/walk.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "command/threads.h"
#include "command/walk_queue.h"

namespace glimmon::command {
namespace {

enum : uint8_t { kQueued, kClaimed, kDone };

// Finished blocks that may wait for the writer. Small directories finish
// in microseconds, so the count is generous and the bytes do the bounding.
// Workers that found the window full are woken when it is half empty again.
// A megabyte keeps every worker busy: the writer empties it in a few
// milliseconds.
constexpr size_t kMaxAhead = 1024;
constexpr size_t kMaxAheadBytes = 1 << 20;

class Scheduler {
 public:
  // Worker i notes subdirectories from pools[i + 1].
  Scheduler(const ListingConfig& config, Descriptors& descriptors, NodePool* pools, unsigned workers)
      : config_(config), descriptors_(descriptors), pools_(pools) {
    StartThreads(threads_, workers, [this] { Work(); });
  }
  ~Scheduler() {
    {
      std::lock_guard<QueueLock> lock(mutex_);
      stop_ = true;
    }
    work_cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Add(DirNode* node) {
    std::lock_guard<QueueLock> lock(mutex_);
    queue_.Push(node);
  }

  // The node listed: by the writer itself when no worker has taken it yet.
  // Usually a worker has long finished it, and no lock is needed.
  void Acquire(DirNode* node, Lister& own) {
    if (node->walk_state.load(std::memory_order_acquire) == kDone) return;
    std::unique_lock<QueueLock> lock(mutex_);
    if (node->walk_state.load(std::memory_order_relaxed) == kQueued) {
      queue_.Remove(node);
      node->walk_state.store(kClaimed, std::memory_order_relaxed);
      lock.unlock();
      own.List(*node);
      lock.lock();
      size_t wake = Finish(node);
      lock.unlock();
      Wake(wake);
      return;
    }
    // A worker has it: meanwhile the writer lists what is queued next,
    // rather than spin or sleep on every node when it is the faster.
    while (node->walk_state.load(std::memory_order_acquire) != kDone) {
      if (MayStart()) {
        ListNext(lock, own, false);  // one at a time: its own node may be done soon
        continue;
      }
      waiting_for_ = node;
      descriptors_.Leave();
      done_cv_.wait(lock, [&] { return node->walk_state.load(std::memory_order_acquire) == kDone; });
      descriptors_.Enter();
      waiting_for_ = nullptr;
    }
  }

  // A wide node streamed by the writer: its subdirectories are known now.
  void Adopt(DirNode* node) {
    node->CloseIfDone(descriptors_);
    if (threads_.empty() || node->children.empty()) return;
    size_t wake;
    {
      std::lock_guard<QueueLock> lock(mutex_);
      for (const NodeHold& child : node->children) queue_.Push(child.get());
      wake = WindowOpen() ? std::min(node->children.size(), idle_) : 0;
    }
    Wake(wake);
  }

  // The node's block has been written: its room goes to the next ones.
  void Release(DirNode& node) {
    if (node.by_worker) {
      ahead_.fetch_sub(1);
      ahead_bytes_.fetch_sub(node.ahead);
    }
    if (node.maker)
      node.maker->GiveBack(std::move(node.block));
    std::string().swap(node.block);
    if (throttled_.load() && ahead_.load() <= kMaxAhead / 2 &&
        ahead_bytes_.load() <= kMaxAheadBytes / 2) {
      {
        std::lock_guard<QueueLock> lock(mutex_);
        throttled_.store(false);
      }
      work_cv_.notify_all();
    }
  }

 private:
  bool WindowOpen() const { return ahead_.load() < kMaxAhead && ahead_bytes_.load() < kMaxAheadBytes; }

  // Under the lock.
  bool MayStart() {
    if (queue_.Empty()) return false;
    if (WindowOpen()) return true;
    // Tell the writer before looking again, so that it cannot miss us.
    throttled_.store(true);
    return WindowOpen();
  }

  void Work() {
    Lister lister(config_, descriptors_, pools_[1 + started_.fetch_add(1)]);
    Descriptors::Listing listing(descriptors_);
    std::unique_lock<QueueLock> lock(mutex_);
    for (;;) {
      if (!stop_ && !MayStart()) {
        ++idle_;
        descriptors_.Leave();
        work_cv_.wait(lock, [&] { return stop_ || MayStart(); });
        descriptors_.Enter();
        --idle_;
      }
      if (stop_) return;
      ListNext(lock, lister, true);
    }
  }

  // Under the lock, which it lets go while it lists: the earliest queued
  // node, and then, when `down`, its first subdirectory while the window is
  // open, as that comes next in the listing (one trip through the queue less).
  void ListNext(std::unique_lock<QueueLock>& lock, Lister& lister, bool down) {
    DirNode* node = queue_.Pop();
    if (node->walk_state.load(std::memory_order_relaxed) != kQueued) return;  // the writer took it
    Claim(*node);
    // Pass the wake-up on while there is more to do.
    bool more = idle_ > 0 && !queue_.Empty() && WindowOpen();
    lock.unlock();
    if (more) work_cv_.notify_one();
    for (;;) {
      try {
        lister.List(*node);
      } catch (const std::bad_alloc&) {
        // Not this thread's to report: the writer stops at the node and
        // says why.
        node->block.clear();
        node->stop_error = ENOMEM;
      }
      node->ahead = node->block.size();
      ahead_bytes_.fetch_add(node->ahead);
      lock.lock();
      DirNode* next = nullptr;
      size_t wake = Finish(node, down ? &next : nullptr);
      if (!next) {
        if (wake) {
          lock.unlock();
          Wake(wake);
          lock.lock();
        }
        return;
      }
      lock.unlock();
      Wake(wake);
      node = next;
    }
  }

  // Under the lock: the node is a worker's now, its block counted in the window.
  void Claim(DirNode& node) {
    node.walk_state.store(kClaimed, std::memory_order_relaxed);
    node.by_worker = true;
    ahead_.fetch_add(1);
  }

  // Under the lock: the node is done and its subdirectories wait their turn,
  // but for the first, claimed for `keep` when that is given and the window
  // is open. Returns how many idle workers to wake.
  size_t Finish(DirNode* node, DirNode** keep = nullptr) {
    // Without workers the writer lists every node itself, in its own order;
    // queueing them would only keep every directory of the drive alive.
    size_t queued = 0;
    if (!threads_.empty()) {
      auto child = node->children.begin();
      if (keep && child != node->children.end() && WindowOpen()) {
        *keep = (child++)->get();
        Claim(**keep);
      }
      for (; child != node->children.end(); ++child, ++queued) queue_.Push(child->get());
    }
    node->walk_state.store(kDone, std::memory_order_release);
    if (waiting_for_ == node) done_cv_.notify_one();
    return WindowOpen() ? std::min(queued, idle_) : 0;
  }

  void Wake(size_t n) {
    for (size_t i = 0; i < n; ++i) work_cv_.notify_one();
  }

  const ListingConfig& config_;
  Descriptors& descriptors_;
  NodePool* const pools_;
  std::atomic<unsigned> started_{0};
  QueueLock mutex_;
  std::condition_variable_any work_cv_, done_cv_;
  DirQueue queue_;  // under the lock
  std::atomic<size_t> ahead_{0}, ahead_bytes_{0};
  std::atomic<bool> throttled_{false};
  size_t idle_ = 0;
  DirNode* waiting_for_ = nullptr;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

unsigned WalkThreads() {
  unsigned cores = std::thread::hardware_concurrency();
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
  if (cores == 0) cores = 1;
  if (const char* v = std::getenv("GLIMMON_COMMAND_THREADS")) {
    long n = std::strtol(v, nullptr, 10);
    if (n >= 1 && static_cast<unsigned long>(n) < cores) cores = static_cast<unsigned>(n);
  }
  return cores;
}

WalkTotals Walk(const ListingConfig& config, NodeHold start, unsigned threads, const Emit& emit) {
  WalkTotals totals;
  // One thread means the writer lists everything itself.
  Descriptors descriptors(start->fd.Get(), threads > 1 && config.options.recurse ? threads : 0);
  if ((totals.stop_error = descriptors.Exhausted())) return totals;
  // Declared before every holder of a node, so that they outlive them all.
  std::unique_ptr<NodePool[]> pools(new NodePool[descriptors.Workers() + 1]);
  Lister own(config, descriptors, pools[0]);
  struct Frame {
    NodeHold node;
    size_t next;
  };
  // What a walk that stops early never reached is freed with it, once the
  // scheduler, declared after, has stopped its workers.
  std::vector<Frame> stack;
  Descriptors::Listing listing(descriptors);  // the writer lists too
  Scheduler scheduler(config, descriptors, pools.get(), descriptors.Workers());
  LinkSet counted;
  auto visit = [&](NodeHold node) {
    scheduler.Acquire(node.get(), own);
    if (node->stop_error) {
      // Every directory after it would likely fail alike: one line says why.
      totals.stop_error = node->stop_error;
      scheduler.Release(*node);
      if (!node->children.empty()) stack.push_back({std::move(node), 0});
      return false;
    }
    bool go_on = true;
    if (!node->vanished) {
      if (node->wide) {
        go_on = node->wide->Stream(*node, counted, pools[0], emit);
        node->wide.reset();
        scheduler.Adopt(node.get());
      } else {
        SettleLinks(*node, counted);
        go_on = emit(*node, true);
      }
      totals.files += node->files;
      totals.bytes += node->bytes;
      totals.shown += node->shown;
      ++totals.blocks;
    }
    scheduler.Release(*node);
    if (!node->children.empty()) stack.push_back({std::move(node), 0});
    return go_on;
  };
  start->key.clear();
  scheduler.Add(start.get());
  bool go_on = visit(std::move(start));
  while (go_on && !stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.node->children.size()) {
      stack.pop_back();
      continue;
    }
    // Taken out of the parent, so that a finished subtree is freed at once.
    NodeHold child = std::move(top.node->children[top.next++]);
    go_on = visit(std::move(child));
  }
  return totals;
}

}  // namespace glimmon::command
