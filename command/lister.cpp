// Listing one directory: opened from its parent (or along its path), read,
// sorted, its aliases made, formatted, and its subdirectories noted.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "codepage/ascii.h"
#include "command/listing_lines.h"
#include "command/listing.h"
#include "command/listing_names.h"

namespace glimmon::command {
namespace {

// Each thread keeps its own: a larger one saves only a few calls in the
// widest directories, and there may be a thread for every processor.
constexpr size_t kDentsBuffer = 16 * 1024;
constexpr size_t kKeptEntries = 1024;
// Blocks given back that a lister keeps: a few small ones are enough to go
// round, as the writer's window holds only so much (a megabyte among all
// the listers).
constexpr size_t kSpareBytes = 32 * 1024, kSpareBlock = 32 * 1024;

// The first eight bytes of a NUL-terminated name (eight may be read), those
// after its end as zeros and ASCII letters upper-cased, as a number that
// compares as they do.
uint64_t FoldedKey(const char* name) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  uint64_t v;
  std::memcpy(&v, name, 8);
  // The lowest zero byte is found exactly; bytes from it on are cleared.
  if (const uint64_t zero = (v - kOnes) & ~v & kHigh) {
    const int end = __builtin_ctzll(zero) / 8;
    v &= end ? ~0ULL >> (64 - 8 * end) : 0;
  }
  const uint64_t low = v & ~kHigh;
  const uint64_t lower = (low + (0x80 - 'a') * kOnes) & ~(low + (0x80 - 'z' - 1) * kOnes) & ~v & kHigh;
  return __builtin_bswap64(v - (lower >> 2));
}

}  // namespace

void DirNode::ChildOpened(Descriptors& descriptors) {
  if (!kept || unopened.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  fd.Reset();
  descriptors.GiveBack();
}

void DirNode::CloseIfDone(Descriptors& descriptors) {
  kept = !children.empty() && descriptors.TryKeep();
  if (kept)
    unopened.store(static_cast<int>(children.size()), std::memory_order_release);
  else
    fd.Reset();
}

Lister::Lister(const ListingConfig& config, Descriptors& descriptors, NodePool& pool)
    : config_(config),
      all_shown_(config.pattern.MatchesAll() && config.options.attributes.AdmitsAll()),
      descriptors_(descriptors),
      pool_(pool),
      dents_(kDentsBuffer),
      streams_(all_shown_ && config.options.order.empty()),
      by_extension_(std::any_of(config.options.order.begin(), config.options.order.end(),
                                [](const SortStep& s) { return s.key == SortKey::kExtension; })) {}
Lister::~Lister() = default;

int CompareNames(const char* a, const char* b, bool dos_order) {
  if (dos_order) {
    // As DIR /O:N: letters without regard to case (upper-cased, so "_"
    // follows the letters), bytes breaking ties.
    // Equal bytes are equal letters too: only where they differ is the case
    // folded.
    for (const char *x = a, *y = b;; ++x, ++y) {
      if (*x == *y) {
        if (*x == 0) break;
        continue;
      }
      auto cx = static_cast<unsigned char>(AsciiUpper(*x)), cy = static_cast<unsigned char>(AsciiUpper(*y));
      if (cx != cy) return cx < cy ? -1 : 1;
    }
  } else if (int c = strcoll(a, b); c != 0) {
    return c;
  }
  return std::strcmp(a, b);
}

void Lister::GiveBack(std::string block) {
  if (block.capacity() > kSpareBlock) return;
  block.clear();
  std::lock_guard<std::mutex> lock(spare_mutex_);
  if (spare_bytes_ + block.capacity() > kSpareBytes) return;
  spare_bytes_ += block.capacity();
  spare_.push_back(std::move(block));
}

void Lister::List(DirNode& node) {
  {
    std::lock_guard<std::mutex> lock(spare_mutex_);
    if (!spare_.empty()) {
      spare_bytes_ -= spare_.back().capacity();
      node.block = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  node.maker = this;
  if (node.parent) {
    // Made in place, in room taken once: one allocation a directory.
    const std::string& up = node.parent->path;
    node.path.reserve(up.size() + 1 + node.name.size());
    node.path = up;
    if (!node.path.empty()) node.path.push_back('\\');
    AppendCp437(node.path, node.name);
  }
  int error = 0;
  if (!node.fd.IsOpen()) {
    node.fd = Open(node, error);
    node.parent->ChildOpened(descriptors_);
    if (!node.fd.IsOpen()) {
      if (error == EMFILE || error == ENFILE)
        node.stop_error = error;  // the walk stops there
      else if (error == ENOENT || error == ENOTDIR || error == ELOOP)
        node.vanished = true;  // removed or replaced since its parent was read
      else
        MarkUnreadable(node, error);
      return;
    }
  }
  const bool read = Read(node, error);
  std::unique_ptr<WideListing> streamed = std::move(wide_);
  if (read && streamed) {
    // The writer stats and writes it; its descriptor stays open till then.
    streamed->Prepare();
    node.wide = std::move(streamed);
    return;
  }
  if (!read) {
    if (error != ENOENT) {
      MarkUnreadable(node, error);
      return;
    }
    node.vanished = true;  // removed while it was read
    node.fd.Reset();
    return;
  }
  Sort();
  if (config_.options.recurse) AddChildren(node);
  const bool wide = entries_.size() > kKeptEntries;
  if (wide) {
    // Only the aliases, sizes and dates are left to be written: what else a
    // wide directory holds goes before its block is made.
    std::vector<uint32_t>().swap(pending_);
    std::vector<DirId>().swap(dir_ids_);
    if (all_shown_ && config_.format != Format::kBare) std::string().swap(names_);
  }
  switch (config_.format) {
    case Format::kFull: FormatFull(node); break;
    case Format::kWide: FormatWide(node); break;
    case Format::kBare: FormatBare(node); break;
  }
  node.CloseIfDone(descriptors_);
  if (wide) {
    // Each thread would otherwise keep the room of the widest directory it
    // ever met; with many threads that would add up.
    std::vector<Entry>().swap(entries_);
    std::vector<DirId>().swap(dir_ids_);
    std::vector<LinkId>().swap(link_ids_);
    std::string().swap(names_);
    std::vector<uint32_t>().swap(order_);
    std::vector<Keyed>().swap(keyed_);
    std::vector<ShortName>().swap(aliases_);
    std::vector<uint32_t>().swap(pending_);
    short_names_.Release();
  }
}

Fd Lister::Open(DirNode& node, int& error) {
  // The parent's descriptor stays open until this child has been opened.
  if (node.parent->fd.IsOpen())
    return descriptors_.OpenAt(node.parent->fd.Get(), node.name.c_str(), error);
  std::vector<const std::string*> names;
  for (const DirNode* at = &node; at->parent; at = at->parent) names.push_back(&at->name);
  std::reverse(names.begin(), names.end());
  return descriptors_.OpenAlong(names, node.dev, node.ino, error);
}

void Lister::SortByName() {
  const size_t n = entries_.size();
  order_.resize(n);
  if (!config_.dos_order) {
    for (uint32_t i = 0; i < n; ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      return Compare(NameOf(entries_[a]), NameOf(entries_[b])) < 0;
    });
    return;
  }
  // The first eight folded bytes of each name, as a number that compares as
  // the bytes do, decide nearly every comparison: each name is folded once,
  // in one step, not once for every comparison it takes part in.
  keyed_.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const char* name = NameOf(entries_[i]);
    keyed_[i] = {FoldedKey(name), i};
  }
  std::sort(keyed_.begin(), keyed_.end(), [this](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return Compare(NameOf(entries_[a.index]), NameOf(entries_[b.index])) < 0;
  });
  for (size_t i = 0; i < n; ++i) order_[i] = keyed_[i].index;
}

void Lister::Sort() {
  // Room after the last name, so that a fixed number of bytes may be read at
  // any name: eight by the name sort, sixteen by the aliases.
  static_assert(ShortNames::kReadable >= 8);
  names_.append(ShortNames::kReadable, '\0');
  SortByName();
  // Aliases follow name order whatever order the entries are shown in, so
  // that a file keeps its alias from one listing to the next.
  if (config_.format != Format::kBare) NameAliases();
  const auto& steps = config_.options.order;
  if (steps.empty()) return;
  std::stable_sort(order_.begin(), order_.end(), [&](uint32_t ia, uint32_t ib) {
    const Entry& a = entries_[ia];
    const Entry& b = entries_[ib];
    for (const SortStep& s : steps) {
      int c = 0;
      switch (s.key) {
        case SortKey::kName: c = Compare(NameOf(a), NameOf(b)); break;
        case SortKey::kExtension: c = Compare(names_.data() + a.ext_at, names_.data() + b.ext_at); break;
        case SortKey::kSize: c = SizeOf(a) < SizeOf(b) ? -1 : SizeOf(a) > SizeOf(b); break;
        case SortKey::kDate:
          c = a.mtime != b.mtime ? (a.mtime < b.mtime ? -1 : 1)
                                 : (a.mtime_ns < b.mtime_ns ? -1 : a.mtime_ns > b.mtime_ns);
          break;
        case SortKey::kGroup: c = static_cast<int>(S_ISDIR(b.mode)) - static_cast<int>(S_ISDIR(a.mode)); break;
        case SortKey::kCompression: break;  // nothing here is compressed
      }
      if (c != 0) return s.reverse ? c > 0 : c < 0;
    }
    return false;
  });
}

void Lister::NameAliases() {
  aliases_.resize(entries_.size());
  short_names_.Begin(entries_.size(), config_.dos_order);
  pending_.clear();
  for (uint32_t i : order_)
    if (!short_names_.TryExact(NameOf(entries_[i]), aliases_[i])) pending_.push_back(i);
  short_names_.BeginNumbered(pending_.size());
  for (uint32_t i : pending_) aliases_[i] = short_names_.Numbered(NameOf(entries_[i]));
  // A wide directory's tables go before its block is made.
  if (entries_.size() > kKeptEntries) short_names_.Release();
}

void Lister::AddChildren(DirNode& node) {
  node.children.reserve(dir_ids_.size());  // at most one for each subdirectory
  for (uint32_t i : order_) {
    const Entry& e = entries_[i];
    if (!S_ISDIR(e.mode)) continue;
    const DirId id = dir_ids_[e.size];
    AddChild(pool_, node, config_, NameOf(e), id.dev, id.ino, e.mtime);
  }
}

void AddChild(NodePool& pool, DirNode& node, const ListingConfig& config, const char* name, dev_t dev,
              ino_t ino, int64_t mtime) {
  if (dev != config.device) return;  // mount points stay closed
  if (name[0] == '.' && !config.options.attributes.EntersHidden()) return;
  for (const DirNode* up = &node; up; up = up->parent)
    if (up->dev == dev && up->ino == ino) return;  // a bind mount of an ancestor
  NodeHold child = pool.Make();
  child->parent = &node;
  child->name = name;
  // The parent's key and the child's index in as few bytes as it needs,
  // each length marked by its first byte, so that keys still compare as the
  // indices do and most stay short enough to need no allocation: 0-127 in
  // one byte (first 0x00-0x7F), to 2^14 in two (0x80-0xBF), to 2^21 in three
  // (0xC0-0xDF), and above in five (0xE0, then four bytes).
  const auto index = static_cast<uint32_t>(node.children.size());
  char code[5];
  size_t length;
  if (index < 0x80) {
    code[0] = static_cast<char>(index);
    length = 1;
  } else if (index < 0x4000) {
    code[0] = static_cast<char>(0x80 | index >> 8);
    code[1] = static_cast<char>(index);
    length = 2;
  } else if (index < 0x200000) {
    code[0] = static_cast<char>(0xC0 | index >> 16);
    code[1] = static_cast<char>(index >> 8);
    code[2] = static_cast<char>(index);
    length = 3;
  } else {
    code[0] = static_cast<char>(0xE0);
    for (int i = 0; i < 4; ++i) code[1 + i] = static_cast<char>(index >> (24 - 8 * i));
    length = 5;
  }
  child->key.reserve(node.key.size() + length);
  child->key = node.key;
  child->key.append(code, length);
  child->dev = dev;
  child->ino = ino;
  child->mtime = mtime;
  child->parent_mtime = node.mtime;
  node.children.push_back(std::move(child));
}

void Lister::MarkUnreadable(DirNode& node, int error) {
  node.unreadable = true;
  node.error.clear();
  char text[128];  // the GNU strerror_r returns the text
  dirlisting::AppendUnreadable(node.error, config_.drive, node.path, strerror_r(error, text, sizeof text));
  node.block.clear();
  node.children.clear();
  node.shown = node.files = 0;
  node.bytes = 0;
  node.links.clear();
  node.summary_pending = false;
  if (config_.format != Format::kBare) {
    AppendHeader(node.block, config_.drive, node.path);
    node.block.append(kEol);
    AppendSummary(node.block, 0, 0);
  }
  node.fd.Reset();
}

}  // namespace glimmon::command
