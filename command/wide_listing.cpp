// A wide directory listed from its names alone: sorted and given its exact
// aliases by the lister, then taken from the merge of its sorted runs and
// stat'ed a block at a time by helper threads while the writer names,
// formats and writes the blocks before them.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "command/listing_lines.h"
#include "command/listing.h"
#include "command/threads.h"

namespace glimmon::command {
namespace {

// Entries stat'ed at a time by one thread, and blocks ahead of the writer
// at most: the ring's stats and names are held beside all else the walk
// holds, while helpers enough stay busy.
constexpr size_t kBlock = 256;
constexpr size_t kRing = 32;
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

// Names taken from the merge, and their stats once a thread has made them.
struct WideListing::Block {
  std::string names;  // NUL-terminated
  size_t count = 0;
  std::vector<Stat> stats;
};

WideListing::WideListing(const ListingConfig& config, std::string names, size_t count)
    : config_(config), names_(config.dos_order, config.threads > 1, std::move(names), count) {}

WideListing::~WideListing() = default;

void WideListing::Prepare() {
  names_.Finish();
  if (config_.format == Format::kBare) return;
  // Aliases follow name order; the exact ones are taken before any number.
  const size_t count = names_.Count();
  exact_.assign((count + 63) / 64, 0);
  short_names_.Begin(count);
  ShortName alias;
  SortedNames::Reader reader(names_);
  size_t i = 0;
  for (const char* name; (name = reader.Next()); ++i)
    if (short_names_.TryExact(std::string_view(name), alias)) exact_[i / 64] |= uint64_t{1} << (i % 64);
  short_names_.BeginNumbered(count);
}

void WideListing::StatBlock(int fd, Block& block) {
  const char* name = block.names.data();
  for (size_t i = 0; i < block.count; ++i, name += std::strlen(name) + 1) {
    struct stat st;
    Stat& out = block.stats[i];
    if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      out.mode = 0;  // gone since it was read (or no longer searchable)
      continue;
    }
    out = {st.st_mode, st.st_nlink > 1, static_cast<uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_dev,
           st.st_ino};
  }
}

bool WideListing::Stream(DirNode& node, LinkSet& counted, NodePool& pool, const Emit& emit) {
  const int fd = node.fd.Get();
  const size_t count = names_.Count();
  const size_t blocks = (count + kBlock - 1) / kBlock;
  std::vector<Block> ring(std::max<size_t>(1, std::min(kRing, blocks)));
  for (Block& block : ring) block.stats.resize(kBlock);
  const size_t slots = ring.size();
  // Per place in the ring: the block whose names it holds (+ 1), and the
  // block whose stats it holds (+ 1). Atomics waited on, not a lock: the
  // writer passes a thousand blocks and must not queue behind helpers.
  std::vector<std::atomic<size_t>> named(slots), ready(slots);
  std::atomic<size_t> next{0};  // the next block to stat
  std::atomic<size_t> written{0};  // blocks the writer is done with
  std::atomic<bool> stop{false};
  // One thread takes the names from the merge, a block at a time as its
  // place in the ring comes free: a thread of its own while the writer
  // formats, else the writer itself.
  SortedNames::Reader reader(names_);
  size_t produced = 0;
  auto produce = [&] {
    Block& block = ring[produced % slots];
    block.names.clear();
    block.count = 0;
    for (const char* name; block.count < kBlock && (name = reader.Next()); ++block.count)
      block.names.append(name, std::strlen(name) + 1);
    // Not over the mark of a stop: a helper waiting here would never wake.
    std::atomic<size_t>& flag = named[produced % slots];
    if (flag.exchange(produced + 1, std::memory_order_acq_rel) == SIZE_MAX) flag.store(SIZE_MAX);
    flag.notify_all();
    ++produced;
  };
  auto produce_all = [&] {
    while (produced < blocks) {
      for (size_t w; produced >= (w = written.load(std::memory_order_acquire)) + slots;) written.wait(w);
      if (stop.load()) return;
      produce();
    }
  };
  auto stat_into_ring = [&](size_t b) {
    StatBlock(fd, ring[b % slots]);
    ready[b % slots].store(b + 1, std::memory_order_release);
    ready[b % slots].notify_all();
  };
  auto wait_named = [&](size_t b) {
    std::atomic<size_t>& names = named[b % slots];
    for (size_t v; (v = names.load(std::memory_order_acquire)) < b + 1;) names.wait(v);
  };
  auto help = [&] {
    for (size_t b; (b = next.fetch_add(1)) < blocks;) {
      wait_named(b);
      if (stop.load()) return;
      stat_into_ring(b);
    }
  };
  std::thread producer;
  std::vector<std::thread> helpers;
  struct Joining {
    std::thread& producer;
    std::vector<std::thread>& threads;
    std::vector<std::atomic<size_t>>& named;
    std::atomic<size_t>& written;
    std::atomic<bool>& stop;
    ~Joining() {
      stop.store(true);
      for (auto& names : named) {
        names.store(SIZE_MAX);
        names.notify_all();
      }
      written.store(SIZE_MAX / 2);
      written.notify_all();
      if (producer.joinable()) producer.join();
      for (auto& t : threads) t.join();
    }
  } joining{producer, helpers, named, written, stop};
  unsigned wanted = 0;
  for (unsigned t = 1; t < config_.threads && t < blocks; ++t) ++wanted;
  // Beside the helpers, not in place of one: it waits for the writer most
  // of the time.
  if (wanted > 0) {
    try {
      producer = std::thread([&] {
        produce_all();
        help();  // and then a helper like the others
      });
    } catch (const std::system_error&) {
    }
  }
  StartThreads(helpers, wanted, help);

  const bool lower = config_.options.lower;
  std::string& out = node.block;
  WideColumns columns;
  if (config_.format != Format::kBare) {
    AppendHeader(out, config_.drive, node.path);
    out.append(kEol);
    if (ShowsDots(config_, node)) {
      node.shown += 2;
      if (config_.format == Format::kFull) {
        AppendEntry(out, ".", "", true, 0, LocalStampOf(node.mtime));
        AppendEntry(out, "..", "", true, 0, LocalStampOf(node.parent_mtime));
      } else {
        columns.Put(out, "[.]");
        columns.Put(out, "[..]");
      }
    }
  }
  std::string cell;
  for (size_t b = 0; b < blocks; ++b) {
    if (producer.joinable())
      wait_named(b);
    else
      while (produced < blocks && produced < b + slots) produce();
    // The block's stats: from a helper, or made here when none has begun it.
    for (std::atomic<size_t>& filled = ready[b % slots];;) {
      size_t v = filled.load(std::memory_order_acquire);
      if (v == b + 1) break;
      size_t claim = next.load();  // every block before b is claimed
      if (claim <= b) {
        if (next.compare_exchange_strong(claim, claim + 1)) stat_into_ring(claim);
        continue;
      }
      filled.wait(v);
    }
    const Block& block = ring[b % slots];
    const char* name = block.names.data();
    for (size_t j = 0; j < block.count; ++j, name += std::strlen(name) + 1) {
      const Stat* st = &block.stats[j];
      if (st->mode == 0) continue;
      const size_t i = b * kBlock + j;
      const bool dir = S_ISDIR(st->mode);
      ++node.shown;
      if (dir) {
        if (config_.options.recurse) AddChild(pool, node, config_, name, st->dev, st->ino, st->mtime);
      } else {
        ++node.files;
        if (!st->linked || counted.insert(st->ino).second) node.bytes += st->size;
      }
      if (config_.format == Format::kBare) {
        AppendBareLine(out, config_, node, name);
        continue;
      }
      ShortName alias;
      if (!(exact_[i / 64] >> (i % 64) & 1) || !ShortNames::ExactForm(std::string_view(name), alias))
        alias = short_names_.Numbered(name);
      if (config_.format == Format::kFull) {
        AppendFullLine(out, alias, lower, dir, dir ? 0 : st->size, st->mtime);
      } else {
        AppendWideCell(cell, alias, dir, lower);
        columns.Put(out, cell);
      }
    }
    written.store(b + 1, std::memory_order_release);
    written.notify_all();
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
