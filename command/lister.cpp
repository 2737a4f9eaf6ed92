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
constexpr size_t kKeyedSort = 4096;  // entries from which names are sorted by a key
// Blocks given back that a lister keeps: a few small ones are enough to go
// round, as the writer's window holds only so much (a megabyte among all
// the listers).
constexpr size_t kSpareBytes = 32 * 1024, kSpareBlock = 32 * 1024;

}  // namespace

DirNode::DirNode() = default;
DirNode::~DirNode() = default;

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

uint64_t Lister::SizeOf(const Entry& e) { return S_ISDIR(e.mode) ? 0 : e.size; }

Lister::Lister(const ListingConfig& config, Descriptors& descriptors)
    : config_(config),
      all_shown_(config.pattern.MatchesAll() && config.options.attributes.AdmitsAll()),
      descriptors_(descriptors),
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
  descriptors_.Enter();
  struct Leaving {
    Descriptors& d;
    ~Leaving() { d.Leave(); }
  } leaving{descriptors_};
  if (node.parent) {
    std::string part = ToCp437(node.name);
    node.path = node.parent->path;
    if (!node.path.empty()) node.path.push_back('\\');
    node.path.append(part);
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
  for (const DirNode* at = &node; at->parent; at = at->parent.get()) names.push_back(&at->name);
  std::reverse(names.begin(), names.end());
  return descriptors_.OpenAlong(names, node.dev, node.ino, error);
}

void Lister::SortByName() {
  const size_t n = entries_.size();
  order_.resize(n);
  if (!config_.dos_order || n < kKeyedSort) {
    for (uint32_t i = 0; i < n; ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      return Compare(NameOf(entries_[a]), NameOf(entries_[b])) < 0;
    });
    return;
  }
  // A wide directory: the first 16 folded bytes of each name, as two
  // numbers that compare as the bytes do, decide nearly every comparison.
  struct Keyed {
    uint64_t k0, k1;
    uint32_t index;
  };
  std::vector<Keyed> keyed(n);
  for (uint32_t i = 0; i < n; ++i) {
    const char* name = NameOf(entries_[i]);
    uint64_t k[2] = {0, 0};
    for (int b = 0; b < 16 && *name; ++b, ++name)
      k[b / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(AsciiUpper(*name))) << (56 - 8 * (b % 8));
    keyed[i] = {k[0], k[1], i};
  }
  std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
    if (a.k0 != b.k0) return a.k0 < b.k0;
    if (a.k1 != b.k1) return a.k1 < b.k1;
    return Compare(NameOf(entries_[a.index]), NameOf(entries_[b.index])) < 0;
  });
  for (size_t i = 0; i < n; ++i) order_[i] = keyed[i].index;
}

void Lister::Sort() {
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
  short_names_.Begin(entries_.size());
  pending_.clear();
  for (uint32_t i : order_)
    if (!short_names_.TryExact(NameOf(entries_[i]), aliases_[i])) pending_.push_back(i);
  short_names_.BeginNumbered(pending_.size());
  for (uint32_t i : pending_) aliases_[i] = short_names_.Numbered(NameOf(entries_[i]));
  // A wide directory's tables go before its block is made.
  if (entries_.size() > kKeptEntries) short_names_.Release();
}

void Lister::AddChildren(DirNode& node) {
  for (uint32_t i : order_) {
    const Entry& e = entries_[i];
    if (!S_ISDIR(e.mode)) continue;
    const DirId id = dir_ids_[e.size];
    AddChild(node, config_, NameOf(e), id.dev, id.ino, e.mtime);
  }
}

void AddChild(DirNode& node, const ListingConfig& config, const char* name, dev_t dev, ino_t ino,
              int64_t mtime) {
  if (dev != config.device) return;  // mount points stay closed
  if (name[0] == '.' && !config.options.attributes.EntersHidden()) return;
  for (const DirNode* up = &node; up; up = up->parent.get())
    if (up->dev == dev && up->ino == ino) return;  // a bind mount of an ancestor
  auto child = std::make_shared<DirNode>();
  child->parent = node.shared_from_this();
  child->name = name;
  child->key = node.key;
  const auto index = static_cast<uint32_t>(node.children.size());
  for (int shift = 24; shift >= 0; shift -= 8) child->key.push_back(static_cast<char>(index >> shift));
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
