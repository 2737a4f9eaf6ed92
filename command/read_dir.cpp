// Reading one directory: its names from the directory's own records, and a
// stat of each entry the listing shows or may enter; in a wide directory
// the stats are shared out among threads.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "command/listing.h"
#include "command/threads.h"

namespace glimmon::command {
namespace {

struct Dirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

constexpr size_t kParallelStat = 16384;  // entries from which the rest is stat'ed by several threads

}  // namespace

// Made where they are used: they run for every entry of a listing.
[[gnu::always_inline]] inline Lister::Stat Lister::StatOf(const struct stat& st) {
  return {st.st_mode, static_cast<uint32_t>(st.st_mtim.tv_nsec), static_cast<uint64_t>(st.st_size),
          st.st_mtim.tv_sec, st.st_dev, st.st_ino, st.st_nlink > 1};
}

[[gnu::always_inline]] inline void Lister::Take(size_t index, const Stat& st) {
  Entry& e = entries_[index];
  e.mode = st.mode;
  if (S_ISDIR(st.mode)) {
    e.size = dir_ids_.size();
    dir_ids_.push_back({st.dev, st.ino});
  } else {
    e.size = st.size;
    if (st.linked) {
      e.mode |= kLinked;
      link_ids_.push_back({static_cast<uint32_t>(index), st.ino});
    }
  }
  e.mtime = st.mtime;
  e.mtime_ns = st.mtime_ns;
}

bool Lister::Read(DirNode& node, int& error) {
  const bool all = config_.pattern.MatchesAll();
  entries_.clear();
  dir_ids_.clear();
  link_ids_.clear();
  names_.clear();
  wide_.reset();
  size_t deferred = SIZE_MAX;  // the first entry whose stat waits for the end
  for (;;) {
    long got = syscall(SYS_getdents64, node.fd.Get(), dents_.data(), dents_.size());
    if (got == 0) break;
    if (got < 0) {
      error = errno;
      // A drive root that may be searched but not read is held by an
      // O_PATH descriptor, which cannot be read: it is unreadable.
      if (error == EBADF) error = EACCES;
      return false;
    }
    for (long at = 0; at < got;) {
      const auto* d = reinterpret_cast<const Dirent64*>(dents_.data() + at);
      at += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      size_t len = std::strlen(name);
      if (wide_) {
        wide_->Add(name, len);
        continue;
      }
      if (streams_ && entries_.size() >= kParallelStat) {
        // Wide: from here on only the names are kept, and the entries read
        // so far are stat'ed again with the rest, in listing order.
        wide_ = std::make_unique<WideListing>(config_, std::move(names_), entries_.size());
        names_ = std::string();
        std::vector<Entry>().swap(entries_);
        std::vector<DirId>().swap(dir_ids_);
        std::vector<LinkId>().swap(link_ids_);
        wide_->Add(name, len);
        continue;
      }
      Entry e;
      e.name_at = static_cast<uint32_t>(names_.size());
      e.ext_at = e.name_at;
      if (by_extension_) {
        const char* dot = std::strrchr(name, '.');
        size_t lead = std::strspn(name, ".");
        e.ext_at += static_cast<uint32_t>(dot && dot - name >= static_cast<long>(lead) ? dot - name + 1 : len);
      }
      e.mode = 0;
      e.mtime_ns = 0;
      e.size = 0;
      e.mtime = 0;
      // An entry the pattern leaves out needs no stat unless the walk may
      // enter it; it still takes part in the aliases of its neighbours.
      if (!all && !config_.pattern.Matches(name) &&
          !(config_.options.recurse && (d->d_type == DT_DIR || d->d_type == DT_UNKNOWN))) {
        names_.append(name, len + 1);
        entries_.push_back(e);
        continue;
      }
      if (deferred == SIZE_MAX && entries_.size() >= kParallelStat && config_.threads > 1)
        deferred = entries_.size();  // a wide directory: the rest is stat'ed in parallel
      if (deferred != SIZE_MAX) {
        e.mode = kToStat;
        names_.append(name, len + 1);
        entries_.push_back(e);
        continue;
      }
      struct stat st;
      if (fstatat(node.fd.Get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == EACCES) {  // a directory we may read but not search
          error = errno;
          return false;
        }
        continue;  // vanished since it was read
      }
      names_.append(name, len + 1);
      entries_.push_back(e);
      Take(entries_.size() - 1, StatOf(st));
    }
  }
  return deferred == SIZE_MAX || StatInParallel(node.fd.Get(), deferred, error);
}

bool Lister::StatInParallel(int fd, size_t from, int& error) {
  const size_t n = entries_.size() - from;
  std::vector<Stat> stats(n);
  std::atomic<size_t> next{0};
  std::atomic<bool> denied{false};
  auto work = [&] {
    constexpr size_t kChunk = 1024;
    for (size_t begin; (begin = next.fetch_add(kChunk)) < n && !denied.load();) {
      for (size_t i = begin; i < std::min(n, begin + kChunk); ++i) {
        struct stat st;
        Stat& out = stats[i];
        out.mode = 0;
        if (entries_[from + i].mode != kToStat) continue;  // left out by the pattern
        if (fstatat(fd, NameOf(entries_[from + i]), &st, AT_SYMLINK_NOFOLLOW) != 0) {
          if (errno == EACCES) denied.store(true);
          continue;
        }
        out = StatOf(st);
      }
    }
  };
  std::vector<std::thread> helpers;
  unsigned wanted = 0;
  for (unsigned t = 1; t < config_.threads && t * kParallelStat < n; ++t) ++wanted;
  StartThreads(helpers, wanted, work);
  work();
  for (auto& h : helpers) h.join();
  if (denied.load()) {
    error = EACCES;
    return false;
  }
  // In the order read, without the vanished, as the first entries were taken.
  size_t kept = from;
  for (size_t i = 0; i < n; ++i) {
    const Stat& st = stats[i];
    if (entries_[from + i].mode != kToStat) {
      entries_[kept++] = entries_[from + i];  // left out by the pattern: no stat
      continue;
    }
    if (st.mode == 0) continue;  // vanished since it was read
    entries_[kept] = entries_[from + i];
    Take(kept++, st);
  }
  entries_.resize(kept);
  return true;
}

}  // namespace glimmon::command
