// One directory of a listing: what the walk knows of it before it is read,
// and the block of listing text it becomes.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "command/file_times.h"
#include "command/descriptors.h"
#include "command/dir_options.h"
#include "command/listing_lines.h"
#include "command/pattern.h"
#include "command/short_names.h"
#include "command/wide_names.h"
#include "fd/fd.h"

namespace glimmon::command {

enum class Format { kFull, kWide, kBare };

// Settings shared by all threads of one listing; read-only while it runs.
struct ListingConfig {
  DirOptions options;
  NamePattern pattern;
  Format format = Format::kFull;
  char drive = 'C';
  dev_t device = 0;         // the listing stays on this file system
  unsigned threads = 1;     // processors a listing may use
  bool dos_order = true;    // C, POSIX, C.UTF-8: ASCII letters folded, then bytes
};

class WideListing;
class Lister;
class NodePool;
struct DirNode;

// A directory the walk is done with goes back to the pool it came from
// (with what it still holds below it), or is deleted when it has none.
struct NodeReturn {
  void operator()(DirNode* node) const;
};
using NodeHold = std::unique_ptr<DirNode, NodeReturn>;

// Each directory is held by its parent's list of children until the writer
// takes it, and lives until the writer is done with it and all below it.
struct DirNode {
  // Known before the directory is read. The parent outlives the listing of
  // each of its subdirectories.
  DirNode* parent = nullptr;
  std::string name;  // as on disk, within the parent
  std::string key;   // position in the listing: compares in output order
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtime = 0, parent_mtime = 0;  // dates of "." and ".."
  bool drive_root = false;              // the root has no "." and ".."
  std::string path;                     // header text after "X:\"

  // Open while the directory is read and, when the budget lets it keep its
  // descriptor, until all its subdirectories are open, since they are
  // opened relative to it. Otherwise they are opened along their paths.
  Fd fd;
  bool kept = false;
  std::atomic<int> unopened{0};
  void ChildOpened(Descriptors& descriptors);
  void CloseIfDone(Descriptors& descriptors);

  // Bookkeeping of the walk (under its lock).
  std::atomic<uint8_t> walk_state{0};
  bool by_worker = false;

  // The result.
  bool vanished = false;    // gone before it could be opened: passed over
  // EMFILE or ENFILE (no descriptor for it, none to come) or ENOMEM: the
  // walk stops here.
  int stop_error = 0;
  bool unreadable = false;  // header and a zero summary; `error` for stderr
  std::string error;
  uint64_t shown = 0, files = 0;
  ByteCount bytes = 0;  // of files with one name; `links` hold the others
  std::string block;    // without its summary line while `links` are unsettled
  Lister* maker = nullptr;  // the lister whose memory the block is, to give it back
  size_t ahead = 0;     // the block's bytes while it waits for the writer
  // Files with more than one name, shown in this block, in its order: their
  // bytes count once in the listing, at the first name (SettleLinks).
  struct Linked {
    ino_t ino;
    uint64_t size;
  };
  std::vector<Linked> links;
  bool summary_pending = false;
  std::vector<NodeHold> children;  // to be listed after it, in order
  // A wide directory read but not yet stat'ed: the writer makes its block
  // piece by piece (its descriptor stays open until then).
  std::unique_ptr<WideListing> wide;
  NodePool* pool = nullptr;       // the one it goes back to; none for the start
  DirNode* next_free = nullptr;   // while it waits in a pool
  DirNode();
  ~DirNode();
  // As new, keeping the room its texts and lists took (each field above
  // is set again here).
  void Reuse();
};

// The directories one listing thread notes. The writer is done with them
// on its own thread; they come back here to be noted again, so that their
// memory (the node, its path, its list of children) is allocated and freed
// by the thread that fills it, never across threads. It outlives every
// node it made.
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool();
  // On the owning thread only.
  NodeHold Make();
  // On any thread.
  void Give(DirNode* node);

 private:
  static void Free(DirNode* list);
  DirNode* kept_ = nullptr;  // the owner's, ready to be used again
  std::atomic<DirNode*> given_{nullptr};
};

// Names in listing order: as DIR /O:N in the DOS-order locales, else by the
// locale's collation; bytes break ties.
int CompareNames(const char* a, const char* b, bool dos_order);

// Notes a subdirectory to be listed after the node, unless the walk must
// not enter it (another file system, hidden, a loop).
void AddChild(NodePool& pool, DirNode& node, const ListingConfig& config, const char* name, dev_t dev,
              ino_t ino, int64_t mtime);

// Inodes of files with several names already counted, by the writer in the
// listing's order (the listing stays on one file system).
using LinkSet = std::unordered_set<ino_t>;

// Adds the bytes of the node's linked files not counted before, and the
// summary line its block waits for.
void SettleLinks(DirNode& node, LinkSet& counted);

// The lines every form of block shares.
bool ShowsDots(const ListingConfig& config, const DirNode& node);
void AppendFullLine(std::string& out, const ShortName& alias, bool lower, bool dir, uint64_t size,
                    int64_t mtime);
void AppendWideCell(std::string& cell, const ShortName& alias, bool dir, bool lower);
void AppendBareLine(std::string& out, const ListingConfig& config, const DirNode& node, const char* name);
// Five cells a line, each padded to 16 columns but the last of its line.
class WideColumns {
 public:
  void Put(std::string& out, std::string_view cell);
  void End(std::string& out);

 private:
  int column_ = 0;
  size_t pad_ = 0;
};

// Receives a directory's block: once, or piece by piece with `last` on the
// final piece. False stops the walk.
using Emit = std::function<bool(DirNode& node, bool last)>;

// A wide directory in which every entry is shown in name order: the lister
// keeps only its names, sorted, and which of them are their own aliases;
// the writer stats, names and writes its entries a few thousand at a time,
// so that neither their stats nor the block are ever held whole.
class WideListing {
 public:
  WideListing(const ListingConfig& config, std::string names, size_t count);
  ~WideListing();
  void Add(const char* name, size_t len) { names_.Add(name, len); }
  // After the read: names sorted, exact aliases taken.
  void Prepare();
  // On the writer's thread; the node's subdirectories are noted meanwhile.
  // Its subdirectories come from `pool`, the writer's.
  bool Stream(DirNode& node, LinkSet& counted, NodePool& pool, const Emit& emit);

 private:
  struct Stat;
  struct Block;
  static void StatBlock(int fd, Block& block);
  const ListingConfig& config_;
  SortedNames names_;
  std::vector<uint64_t> exact_;  // per position: the name is its own alias
  ShortNames short_names_;
};

// Reads, stats, sorts and formats whole directories; one per thread.
class Lister {
 public:
  // Subdirectories it notes come from `pool`, which outlives it.
  Lister(const ListingConfig& config, Descriptors& descriptors, NodePool& pool);
  ~Lister();
  void List(DirNode& node);
  // A block the writer is done with, kept for this lister's next ones: the
  // memory stays with the thread that fills it, and neither side frees it.
  void GiveBack(std::string block);

 private:
  struct Entry {  // 32 bytes: a directory of a million entries is listed too
    uint32_t name_at;  // offset of the NUL-terminated name in names_
    uint32_t ext_at;   // offset of the extension (the name's end if none), for /O:E only
    uint32_t mode;  // kLinked added for a file with several names
    uint32_t mtime_ns;
    uint64_t size;  // a directory's index in dir_ids_ instead
    int64_t mtime;
  };
  struct DirId {
    dev_t dev;
    ino_t ino;
  };
  static constexpr uint32_t kLinked = 1u << 16;   // beyond every mode bit
  static constexpr uint32_t kToStat = 1u << 17;   // a wide directory's entry before its stat
  struct LinkId {
    uint32_t entry;
    ino_t ino;
  };
  static uint64_t SizeOf(const Entry& e) { return S_ISDIR(e.mode) ? 0 : e.size; }
  Fd Open(DirNode& node, int& error);
  bool Read(DirNode& node, int& error);
  // What a stat tells, kept small: a directory of a million entries is listed too.
  struct Stat {
    uint32_t mode;  // 0: vanished
    uint32_t mtime_ns;
    uint64_t size;
    int64_t mtime;
    dev_t dev;
    ino_t ino;
    bool linked;
  };
  static Stat StatOf(const struct stat& st);
  void Take(size_t index, const Stat& st);
  bool StatInParallel(int fd, size_t from, int& error);
  void SortByName();
  void Sort();
  void NameAliases();
  bool Shown(const Entry& e) const;
  void CountFile(DirNode& node, uint32_t index, const Entry& e) const {
    ++node.files;
    if (e.mode & kLinked)
      CountLinked(node, index, e);
    else
      node.bytes += e.size;
  }
  void CountLinked(DirNode& node, uint32_t index, const Entry& e) const;
  void AppendSummaryOrWait(DirNode& node) const;
  // Calls line(index, entry, is_directory) for each shown entry in listing
  // order, after counting it (and its bytes, when a file) in `node`.
  template <class Line>
  void ForEachShown(DirNode& node, Line&& line) const {
    for (uint32_t i : order_) {
      const Entry& e = entries_[i];
      if (!Shown(e)) continue;
      ++node.shown;
      const bool dir = S_ISDIR(e.mode);
      if (!dir) CountFile(node, i, e);
      line(i, e, dir);
    }
  }
  void FormatFull(DirNode& node);
  void FormatWide(DirNode& node);
  void FormatBare(DirNode& node);
  void AddChildren(DirNode& node);
  void MarkUnreadable(DirNode& node, int error);
  const char* NameOf(const Entry& e) const { return names_.data() + e.name_at; }
  int Compare(const char* a, const char* b) const { return CompareNames(a, b, config_.dos_order); }

  const ListingConfig& config_;
  const bool all_shown_;  // every entry is shown: no attribute or name to check
  Descriptors& descriptors_;
  NodePool& pool_;
  ShortNames short_names_;
  std::vector<char> dents_;
  std::vector<Entry> entries_;
  std::vector<DirId> dir_ids_;
  std::vector<LinkId> link_ids_;  // by entry index, ascending
  std::string names_;
  std::vector<uint32_t> order_;
  struct Keyed {  // a name's first eight folded bytes, for the name sort
    uint64_t key;
    uint32_t index;
  };
  std::vector<Keyed> keyed_;
  std::vector<ShortName> aliases_;  // by entry index
  std::vector<uint32_t> pending_;   // entries that need a numbered alias
  std::mutex spare_mutex_;
  std::vector<std::string> spare_;  // blocks given back, emptied
  size_t spare_bytes_ = 0;
  const bool streams_;  // a wide directory may be handed to the writer unstat'ed
  const bool by_extension_;  // entries are ordered by extension: find where each begins
  std::unique_ptr<WideListing> wide_;
};

}  // namespace glimmon::command
