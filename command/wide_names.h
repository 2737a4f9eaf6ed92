// The names of a wide directory, held in listing order at little more than
// their differences: every run of names read is sorted at once and kept
// coded against the name before (the counts of bytes it shares with it at
// its start and at its end, and the bytes between), and the runs are
// merged as the names are read back. Neither the names as read nor an
// index of them is ever held whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace glimmon::command {

class SortedNames {
 public:
  // `first` holds the `count` names read so far, each NUL-terminated. In
  // the background, a run is sorted on a thread of its own while the next
  // is read.
  SortedNames(bool dos_order, bool in_background, std::string first, size_t count);
  ~SortedNames();
  SortedNames(const SortedNames&) = delete;
  SortedNames& operator=(const SortedNames&) = delete;
  void Add(const char* name, size_t len) {
    chunk_.append(name, len + 1);
    ++count_;
    if (++in_chunk_ == kRun) Seal();
  }
  // After the last name: the run being read is sorted too.
  void Finish();
  size_t Count() const { return count_; }

  // The names in listing order, once each.
  class Reader {
   public:
    explicit Reader(const SortedNames& names);
    // The next name (valid until the next call), or null after the last.
    const char* Next();

   private:
    struct Cursor {
      const char* at;
      const char* end;
      std::string name;
      uint64_t key;  // eight folded bytes from where the names begin to differ
    };
    bool Advance(Cursor& c) const;
    bool Less(uint32_t a, uint32_t b) const;
    void SiftDown();
    const SortedNames& names_;
    std::vector<Cursor> cursors_;
    std::vector<uint32_t> heap_;  // a min-heap of cursors by their names
    bool started_ = false;
  };

 private:
  static constexpr size_t kRun = 32768;  // names sorted at a time
  struct Keyed {
    uint32_t key, at;  // four folded bytes of the name at `at`
  };
  void Seal();
  void Collect();  // the run being sorted, once it is
  void SortRun();
  void SortKeyed(Keyed* first, Keyed* last, size_t depth) const;
  const bool dos_order_, in_background_;
  std::string chunk_;  // the run being read, NUL-terminated names
  size_t in_chunk_;
  size_t count_;
  // The run being sorted, and its room: the sorting thread's alone while
  // it runs.
  std::string sorting_;
  size_t sorting_count_ = 0;
  std::vector<Keyed> keyed_;
  std::thread sorter_;
  std::exception_ptr failure_;
  struct Run {
    std::string coded;
    std::string first, last;
  };
  std::vector<Run> runs_;
  size_t differ_at_ = 0;  // folded bytes every name shares (DOS order)
};

}  // namespace glimmon::command
