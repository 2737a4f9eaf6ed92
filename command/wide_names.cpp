/*
 * Sorts names held as NUL-terminated text in runs and hands them back merged in one order. Seal
 * moves the collected names to sorting_, and SortRun, on a background thread where one can be had,
 * sorts them and adds a compressed run to runs_. Finish must come before a Reader is made: the
 * Reader decodes one name per run at a time, and a heap picks the least. The sorter shares
 * sorting_, keyed_, runs_ and failure_ with its caller without a lock, so it has to be joined
 * before they are touched.
 */
#include "command/wide_names.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "codepage/ascii.h"
#include "command/listing.h"

namespace glimmon::command {
namespace {

size_t FoldedCommon(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && AsciiUpper(a[i]) == AsciiUpper(b[i])) ++i;
  return i;
}

}  // namespace

SortedNames::SortedNames(bool dos_order, bool in_background, std::string first, size_t count)
    : dos_order_(dos_order), in_background_(in_background), chunk_(std::move(first)), in_chunk_(count),
      count_(count) {
  if (in_chunk_ >= kRun) Seal();
}

// Destroying a thread that is still joinable would end the program. A failure not yet collected is
// dropped here.
SortedNames::~SortedNames() {
  if (sorter_.joinable()) sorter_.join();
}

void SortedNames::Seal() {
  if (in_chunk_ == 0) return;
  // The sorter of the run before still uses sorting_, keyed_ and runs_, so it has to end first;
  // its failure comes out here.
  Collect();
  sorting_ = std::move(chunk_);
  sorting_count_ = in_chunk_;
  chunk_ = std::string();
  in_chunk_ = 0;
  if (in_background_) {
    // The next names are read while this run is sorted.
    try {
      sorter_ = std::thread([this] {
        try {
          SortRun();
        } catch (...) {
          // An exception leaving the thread would end the program, so it is kept for Collect to
          // throw on the caller's thread.
          failure_ = std::current_exception();
        }
      });
      return;
    } catch (const std::system_error&) {
    }
  }
  SortRun();
}

void SortedNames::Collect() {
  if (!sorter_.joinable()) return;
  sorter_.join();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void SortedNames::SortRun() {
  const size_t n = sorting_count_;
  const char* all = sorting_.data();
  keyed_.resize(n);
  for (size_t i = 0, at = 0; i < n; ++i) {
    // Offsets take 32 bits, so the text of one run has to stay below 4 GiB.
    keyed_[i].at = static_cast<uint32_t>(at);
    at += std::strlen(all + at) + 1;
  }
  if (dos_order_) {
    // Four folded bytes at a time, from where the names start to differ
    // ("file000000.dat": from the fifth byte), sort the names as eight-byte
    // records; only the names that tie go on to their next four bytes.
    size_t common = std::strlen(all);
    for (size_t i = 1; i < n; ++i) {
      const char* name = all + keyed_[i].at;
      size_t c = 0;
      while (c < common && name[c] && AsciiUpper(name[c]) == AsciiUpper(all[c])) ++c;
      common = c;
    }
    SortKeyed(keyed_.data(), keyed_.data() + n, common);
  } else {
    std::sort(keyed_.begin(), keyed_.end(), [all](const Keyed& a, const Keyed& b) {
      return CompareNames(all + a.at, all + b.at, false) < 0;
    });
  }
  // Each name as the bytes it shares with the one before at its start and
  // at its end (at most 255 of each: ".dat", ".1.gz"), and the bytes
  // between; at its exact size, so that a run is never copied to grow.
  struct Parts {
    size_t head, tail, len;
  };
  auto parts = [](const char* before, size_t before_len, const char* name) {
    Parts p{0, 0, std::strlen(name)};
    if (!before) return p;
    while (p.head < 255 && p.head < p.len && name[p.head] == before[p.head]) ++p.head;
    // Head and tail must not overlap in either name. "file10.dat" after "file1.dat" has head 5,
    // room 9 - 5 = 4 and tail 4, which leaves "0" to store.
    const size_t room = std::min(p.len, before_len) - p.head;
    while (p.tail < 255 && p.tail < room && name[p.len - 1 - p.tail] == before[before_len - 1 - p.tail]) ++p.tail;
    return p;
  };
  size_t bytes = 0;
  const char* before = nullptr;
  size_t before_len = 0;
  for (size_t i = 0; i < n; ++i) {
    const char* name = all + keyed_[i].at;
    const Parts p = parts(before, before_len, name);
    bytes += 2 + p.len - p.head - p.tail + 1;
    before = name;
    before_len = p.len;
  }
  Run run;
  run.coded.reserve(bytes);
  before = nullptr;
  for (size_t i = 0; i < n; ++i) {
    const char* name = all + keyed_[i].at;
    const Parts p = parts(before, before_len, name);
    run.coded.push_back(static_cast<char>(p.head));
    run.coded.push_back(static_cast<char>(p.tail));
    run.coded.append(name + p.head, p.len - p.head - p.tail);
    run.coded.push_back('\0');
    before = name;
    before_len = p.len;
  }
  // Taken before sorting_ is freed below; Seal starts no run without names, so n is at least 1.
  run.first = all + keyed_[0].at;
  run.last = all + keyed_[n - 1].at;
  runs_.push_back(std::move(run));
  std::string().swap(sorting_);
}

void SortedNames::SortKeyed(Keyed* first, Keyed* last, size_t depth) const {
  // Every name here has the same folded bytes before `depth`, and none ends
  // before it.
  const char* all = sorting_.data();
  for (Keyed* k = first; k != last; ++k) {
    const char* name = all + k->at + depth;
    // The first byte goes highest, so that numbers compare as the text does: "ab" gives
    // 0x41420000, before "abc" with 0x41424300.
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
      // A low byte other than zero means that all four bytes were there, so no name of the tie
      // ends before depth + 4.
      if ((run->key & 0xFF) == 0)  // the names end here: equal but for case
        std::sort(run, end, [all](const Keyed& a, const Keyed& b) { return CompareNames(all + a.at, all + b.at, true) < 0; });
      else
        SortKeyed(run, end, depth + 4);
    }
    run = end;
  }
}

void SortedNames::Finish() {
  Seal();
  // Seal may just have started a sorter, or returned at once with an earlier one still running.
  Collect();
  std::string().swap(chunk_);
  std::vector<Keyed>().swap(keyed_);
  if (!dos_order_ || runs_.empty()) return;
  // Every name lies between the least first and the greatest last name.
  differ_at_ = SIZE_MAX;
  // With runs FILE0001 to FILE0999 and file1000 to file1500, the common lengths with FILE0001 are
  // 8, 5, 4 and 4, so keys start at byte 4.
  for (const Run& run : runs_)
    differ_at_ = std::min({differ_at_, FoldedCommon(runs_[0].first, run.first), FoldedCommon(runs_[0].first, run.last)});
}

SortedNames::Reader::Reader(const SortedNames& names) : names_(names) {
  cursors_.reserve(names.runs_.size());
  for (const Run& run : names.runs_) {
    // Cursors point into the coded runs, so the SortedNames must outlive its Readers and keep its
    // runs unchanged.
    cursors_.push_back({run.coded.data(), run.coded.data() + run.coded.size(), {}, 0});
    if (Advance(cursors_.back())) heap_.push_back(static_cast<uint32_t>(cursors_.size() - 1));
  }
  // The arguments are swapped because the standard heap puts the greatest on top, and the least is
  // wanted there.
  std::make_heap(heap_.begin(), heap_.end(), [this](uint32_t a, uint32_t b) { return Less(b, a); });
}

bool SortedNames::Reader::Advance(Cursor& c) const {
  if (c.at == c.end) return false;
  const auto head = static_cast<unsigned char>(c.at[0]);
  const auto tail = static_cast<unsigned char>(c.at[1]);
  c.at += 2;
  const size_t len = std::strlen(c.at);
  char end[255];
  // The shared end is saved before resize cuts it off: from "file1.dat", the codes 5, 4, "0" keep
  // ".dat", cut to "file1" and build "file10.dat".
  c.name.copy(end, tail, c.name.size() - tail);
  c.name.resize(head);
  c.name.append(c.at, len).append(end, tail);
  c.at += len + 1;
  if (names_.dos_order_) {
    uint64_t key = 0;
    for (size_t b = 0, i = names_.differ_at_; b < 8 && i < c.name.size(); ++b, ++i)
      key |= static_cast<uint64_t>(static_cast<unsigned char>(AsciiUpper(c.name[i]))) << (56 - 8 * b);
    c.key = key;
  }
  return true;
}

bool SortedNames::Reader::Less(uint32_t a, uint32_t b) const {
  const Cursor& x = cursors_[a];
  const Cursor& y = cursors_[b];
  // Keys compare only because all names agree, but for case, before differ_at_; equal keys leave
  // it to the whole names.
  if (names_.dos_order_ && x.key != y.key) return x.key < y.key;
  return CompareNames(x.name.c_str(), y.name.c_str(), names_.dos_order_) < 0;
}

void SortedNames::Reader::SiftDown() {
  const size_t n = heap_.size();
  for (size_t at = 0;;) {
    size_t least = at;
    for (size_t child = 2 * at + 1; child <= 2 * at + 2 && child < n; ++child)
      if (Less(heap_[child], heap_[least])) least = child;
    if (least == at) return;
    std::swap(heap_[at], heap_[least]);
    at = least;
  }
}

const char* SortedNames::Reader::Next() {
  // The cursor moves on only at the next call, so the name returned stays valid until then.
  if (started_ && !heap_.empty()) {
    if (!Advance(cursors_[heap_[0]])) {
      // A run that has ended gives its place to the last cursor; if it was the only one, the heap
      // is now empty and SiftDown does nothing.
      heap_[0] = heap_.back();
      heap_.pop_back();
    }
    SiftDown();
  }
  started_ = true;
  return heap_.empty() ? nullptr : cursors_[heap_[0]].name.c_str();
}

}  // namespace glimmon::command
