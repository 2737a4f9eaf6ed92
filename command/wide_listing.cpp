// A wide directory listed from its names alone: sorted and given its exact
// aliases by the lister, then stat'ed a block at a time by helper threads
// while the writer names, formats and writes the blocks before them.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "codepage/ascii.h"
#include "command/listing_lines.h"
#include "command/listing.h"
#include "command/threads.h"

namespace glimmon::command {
namespace {

constexpr size_t kBlock = 512;        // entries stat'ed at a time by one thread
constexpr size_t kRing = 32;          // blocks stat'ed ahead of the writer at most
constexpr size_t kPiece = 256 << 10;  // bytes of listing handed on at a time

}  // namespace

struct WideListing::Stat {
  uint32_t mode;  // 0: vanished since it was read
  bool linked;
  uint64_t size;
  int64_t mtime;
  dev_t dev;
  ino_t ino;
};

WideListing::WideListing(const ListingConfig& config, std::string names, size_t count)
    : config_(config), names_(std::move(names)), count_(count) {}

WideListing::~WideListing() { std::free(order_); }

void WideListing::SortNames() {
  const size_t n = count_;
  if (!config_.dos_order) {
    order_ = static_cast<uint32_t*>(std::malloc(std::max<size_t>(1, n) * sizeof(uint32_t)));
    if (!order_) throw std::bad_alloc();
    for (size_t i = 0, at = 0; i < n; ++i, at = names_.find('\0', at) + 1) order_[i] = static_cast<uint32_t>(at);
    std::sort(order_, order_ + n, [this](uint32_t a, uint32_t b) {
      return CompareNames(names_.data() + a, names_.data() + b, false) < 0;
    });
    return;
  }
  // Four folded bytes at a time, from where the names start to differ
  // ("file000000.dat": from the fifth byte), sort the names as eight-byte
  // records; only the names that tie go on to their next four bytes.
  const char* all = names_.data();
  size_t common = std::strlen(all);
  for (size_t at = 0; at < names_.size(); at += std::strlen(all + at) + 1) {
    size_t i = 0;
    while (i < common && all[at + i] && AsciiUpper(all[at + i]) == AsciiUpper(all[i])) ++i;
    common = i;
  }
  auto* keyed = static_cast<Keyed*>(std::malloc(std::max<size_t>(1, n) * sizeof(Keyed)));
  if (!keyed) throw std::bad_alloc();
  for (size_t i = 0, at = 0; i < n; ++i) {
    keyed[i].at = static_cast<uint32_t>(at);
    at += std::strlen(all + at) + 1;
  }
  SortKeyed(keyed, keyed + n, common);
  // The offsets in place of the records, and the room of the keys given back.
  auto* order = reinterpret_cast<unsigned char*>(keyed);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t at = keyed[i].at;
    std::memcpy(order + i * sizeof at, &at, sizeof at);
  }
  void* shrunk = std::realloc(keyed, std::max<size_t>(1, n) * sizeof(uint32_t));
  order_ = static_cast<uint32_t*>(shrunk ? shrunk : keyed);
}

void WideListing::SortKeyed(Keyed* first, Keyed* last, size_t depth) const {
  // Every name here has the same folded bytes before `depth`, and none ends
  // before it.
  const char* all = names_.data();
  for (Keyed* k = first; k != last; ++k) {
    const char* name = all + k->at + depth;
    uint32_t key = 0;
    for (int b = 0; b < 4 && *name; ++b, ++name)
      key |= static_cast<uint32_t>(static_cast<unsigned char>(AsciiUpper(*name))) << (24 - 8 * b);
    k->key = key;
  }
  std::sort(first, last, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (Keyed* run = first; run != last;) {
    Keyed* end = run + 1;
    while (end != last && end->key == run->key) ++end;
    if (end - run > 1) {
      if ((run->key & 0xFF) == 0)  // the names end here: equal but for case
        std::sort(run, end, [all](const Keyed& a, const Keyed& b) { return CompareNames(all + a.at, all + b.at, true) < 0; });
      else
        SortKeyed(run, end, depth + 4);
    }
    run = end;
  }
}

void WideListing::Prepare() {
  SortNames();
  if (config_.format == Format::kBare) return;
  // Aliases follow name order; the exact ones are taken before any number.
  exact_.assign((count_ + 63) / 64, 0);
  short_names_.Begin(count_);
  ShortName alias;
  for (size_t i = 0; i < count_; ++i)
    if (short_names_.TryExact(names_.data() + order_[i], alias)) exact_[i / 64] |= uint64_t{1} << (i % 64);
  short_names_.BeginNumbered(count_);
}

void WideListing::StatBlock(int fd, size_t block, Stat* out) const {
  const size_t end = std::min(count_, (block + 1) * kBlock);
  for (size_t i = block * kBlock; i < end; ++i, ++out) {
    struct stat st;
    if (fstatat(fd, names_.data() + order_[i], &st, AT_SYMLINK_NOFOLLOW) != 0) {
      out->mode = 0;  // gone since it was read (or no longer searchable)
      continue;
    }
    *out = {st.st_mode, st.st_nlink > 1, static_cast<uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_dev,
            st.st_ino};
  }
}

bool WideListing::Stream(DirNode& node, LinkSet& counted, const Emit& emit) {
  const int fd = node.fd.Get();
  const size_t blocks = (count_ + kBlock - 1) / kBlock;
  std::vector<Stat> ring(kRing * kBlock);
  // Per place in the ring: the block whose stats it holds (+ 1), and how
  // many blocks the writer has taken from it. Atomics waited on, not a lock:
  // the writer passes a thousand blocks and must not queue behind helpers.
  std::vector<std::atomic<size_t>> ready(kRing), taken(kRing);
  std::atomic<size_t> next{0};  // the next block to stat
  std::atomic<bool> stop{false};
  auto stat_into_ring = [&](size_t b) {
    StatBlock(fd, b, ring.data() + (b % kRing) * kBlock);
    ready[b % kRing].store(b + 1, std::memory_order_release);
    ready[b % kRing].notify_all();
  };
  auto help = [&] {
    for (size_t b; (b = next.fetch_add(1)) < blocks;) {
      std::atomic<size_t>& room = taken[b % kRing];
      for (size_t v; (v = room.load(std::memory_order_acquire)) < b / kRing;) room.wait(v);
      if (stop.load()) return;
      stat_into_ring(b);
    }
  };
  std::vector<std::thread> helpers;
  unsigned wanted = 0;
  for (unsigned t = 1; t < config_.threads && t < blocks; ++t) ++wanted;
  StartThreads(helpers, wanted, help);
  struct Joining {
    std::vector<std::thread>& threads;
    std::vector<std::atomic<size_t>>& taken;
    std::atomic<bool>& stop;
    ~Joining() {
      stop.store(true);
      for (auto& room : taken) {
        room.store(SIZE_MAX);
        room.notify_all();
      }
      for (auto& t : threads) t.join();
    }
  } joining{helpers, taken, stop};

  const bool lower = config_.options.lower;
  std::string& out = node.block;
  WideColumns columns;
  if (config_.format != Format::kBare) {
    AppendHeader(out, config_.drive, node.path);
    out.append(kEol);
    if (ShowsDots(config_, node)) {
      node.shown += 2;
      if (config_.format == Format::kFull) {
        AppendEntry(out, ".", "", true, 0, LocalTimeOf(node.mtime));
        AppendEntry(out, "..", "", true, 0, LocalTimeOf(node.parent_mtime));
      } else {
        columns.Put(out, "[.]");
        columns.Put(out, "[..]");
      }
    }
  }
  std::string cell;
  for (size_t b = 0; b < blocks; ++b) {
    // The block's stats: from a helper, or made here when none has begun it.
    for (std::atomic<size_t>& filled = ready[b % kRing];;) {
      size_t v = filled.load(std::memory_order_acquire);
      if (v == b + 1) break;
      size_t claim = next.load();  // every block before b is claimed
      if (claim <= b) {
        if (next.compare_exchange_strong(claim, claim + 1)) stat_into_ring(claim);
        continue;
      }
      filled.wait(v);
    }
    const Stat* st = ring.data() + (b % kRing) * kBlock;
    for (size_t i = b * kBlock; i < std::min(count_, (b + 1) * kBlock); ++i, ++st) {
      if (st->mode == 0) continue;
      const char* name = names_.data() + order_[i];
      const bool dir = S_ISDIR(st->mode);
      ++node.shown;
      if (dir) {
        if (config_.options.recurse) AddChild(node, config_, name, st->dev, st->ino, st->mtime);
      } else {
        ++node.files;
        if (!st->linked || counted.insert(st->ino).second) node.bytes += st->size;
      }
      if (config_.format == Format::kBare) {
        AppendBareLine(out, config_, node, name);
        continue;
      }
      ShortName alias;
      if (!(exact_[i / 64] >> (i % 64) & 1) || !ShortNames::ExactForm(name, alias))
        alias = short_names_.Numbered(name);
      if (config_.format == Format::kFull) {
        AppendFullLine(out, alias, lower, dir, dir ? 0 : st->size, st->mtime);
      } else {
        AppendWideCell(cell, alias, dir, lower);
        columns.Put(out, cell);
      }
    }
    taken[b % kRing].store(b / kRing + 1, std::memory_order_release);
    taken[b % kRing].notify_all();
    if (out.size() >= kPiece) {
      if (!emit(node, false)) return false;
      out.clear();
    }
  }
  if (config_.format != Format::kBare) {
    columns.End(out);
    AppendSummary(out, node.files, node.bytes);
  }
  return emit(node, true);
}

}  // namespace glimmon::command
