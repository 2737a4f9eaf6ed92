#include "batch/largest.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "codepage/cp437.h"
#include "report/format.h"
#include "model/branch_table.h"

namespace glimmon::batch {
namespace {

// Byte counts stay text (no count is too large for them): the longer
// digit string is the larger number, and equal lengths compare as text.
bool MoreBytes(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() > b.size() : a > b;
}

// The count as a number, or kHuge when it does not fit in one.
constexpr uint64_t kHuge = ~uint64_t{0};
uint64_t Value(std::string_view digits) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && end == digits.data() + digits.size() && value != kHuge ? value : kHuge;
}

// The sum of two digit texts, however long.
std::string Add(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  std::string sum(a);
  int carry = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int d = (a[a.size() - 1 - i] - '0') + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0) + carry;
    sum[a.size() - 1 - i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  return carry ? "1" + sum : sum;
}

// Each row's counts with those of every row below it: one pass down finds
// each row's parent (the nearest row above it one level up), one pass up
// adds each row's sums into its parent's.
struct BranchSums {
  std::vector<std::string> bytes, files;  // by row; row 0 unused
};
BranchSums SumBranches(const Glimmon& g, size_t rows) {
  BranchSums sums{std::vector<std::string>(rows + 1), std::vector<std::string>(rows + 1)};
  std::vector<uint32_t> parent(rows + 1, 0), open;  // open: the rows above, one per level
  for (size_t r = 1; r <= rows; ++r) {
    branch::RowCounts counts = branch::Counts(g, static_cast<int64_t>(r));
    sums.bytes[r] = CountDigits(counts.bytes);
    sums.files[r] = CountDigits(counts.files);
    size_t depth = branch::TreeLevel(branch::Depth(g, static_cast<int64_t>(r)), open.size(), r == 1);
    open.resize(depth);
    parent[r] = depth > 0 ? open.back() : 0;
    open.push_back(static_cast<uint32_t>(r));
  }
  for (size_t r = rows; r >= 2; --r) {
    sums.bytes[parent[r]] = Add(sums.bytes[parent[r]], sums.bytes[r]);
    sums.files[parent[r]] = Add(sums.files[parent[r]], sums.files[r]);
  }
  return sums;
}

}  // namespace

std::string CountDigits(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return "0";
  text = text.substr(first, last - first + 1);
  while (text.size() > 1 && text[0] == '0') text.remove_prefix(1);
  return std::string(text);
}

std::vector<Ranked> Largest(const Glimmon& g, size_t n, const std::string& root, bool whole_branches) {
  const TextTable& table = g.BranchTable;
  const size_t rows = static_cast<size_t>(std::max<int64_t>(g.DirectoryCount, 0));
  BranchSums sums = whole_branches ? SumBranches(g, rows) : BranchSums{};
  auto bytes_of = [&](size_t row) {
    return whole_branches ? sums.bytes[row] : CountDigits(branch::Counts(g, static_cast<int64_t>(row)).bytes);
  };
  // Eight bytes a row: the count when it fits, else a mark that sends the
  // comparison to the digits themselves (counts past 2^64 keep them all).
  std::vector<uint64_t> value(rows + 1, 0);
  for (size_t r = 1; r <= rows; ++r) value[r] = Value(bytes_of(r));
  std::vector<uint32_t> order(rows);
  for (size_t r = 1; r <= rows; ++r) order[r - 1] = static_cast<uint32_t>(r);
  // Ties keep the listing's order, which is the tree's: the interpreter
  // lists every folder's names alphabetized and each subtree after its
  // folder, so equal sizes come in the order of their paths' names.
  n = std::min(n, rows);
  std::partial_sort(order.begin(), order.begin() + static_cast<long>(n), order.end(), [&](uint32_t a, uint32_t b) {
    if (value[a] != kHuge && value[b] != kHuge) return value[a] != value[b] ? value[a] > value[b] : a < b;
    std::string da = bytes_of(a), db = bytes_of(b);
    return da != db ? MoreBytes(da, db) : a < b;
  });
  std::vector<uint32_t> ranked(order.begin(), order.begin() + static_cast<long>(n));
  std::vector<uint32_t>().swap(order);
  std::vector<uint32_t> by_row = ranked;
  std::sort(by_row.begin(), by_row.end());

  // One pass down the rows builds the paths of the ranked ones: a row's
  // parent is the nearest row above it one level up, so the names of one
  // row per level are all there is to keep.
  std::vector<std::string> names;  // by depth, of the rows above (code page 437)
  std::vector<std::string> paths(n);
  size_t next = 0;
  for (size_t r = 1; r <= rows && next < by_row.size(); ++r) {
    size_t depth = branch::TreeLevel(branch::Depth(g, static_cast<int64_t>(r)), names.size(), r == 1);
    names.resize(depth);
    names.push_back(depth > 0 ? table.Get(static_cast<double>(r), branch::kName) : std::string());
    if (by_row[next] != r) continue;
    std::string path = root;
    for (size_t level = 1; level < names.size(); ++level) {
      if (path.empty() || path.back() != '/') path += '/';
      path += Cp437ToUtf8(names[level]);
    }
    paths[next++] = std::move(path);
  }
  std::vector<Ranked> out;
  out.reserve(n);
  for (uint32_t r : ranked) {
    size_t at = static_cast<size_t>(std::lower_bound(by_row.begin(), by_row.end(), r) - by_row.begin());
    branch::RowCounts counts = branch::Counts(g, r);
    out.push_back({bytes_of(r), whole_branches ? sums.files[r] : CountDigits(counts.files), std::move(paths[at])});
  }
  return out;
}

std::string FormatRanked(const std::vector<Ranked>& rows) {
  std::vector<std::string> grouped;
  size_t bytes_width = 0, files_width = 0;
  for (const Ranked& r : rows) {
    grouped.push_back(TrimLeading(FormatThousands(r.bytes)));
    bytes_width = std::max(bytes_width, grouped.back().size());
    files_width = std::max(files_width, r.files.size());
  }
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i)
    out += PadLeft(grouped[i], bytes_width) + "  " + PadLeft(rows[i].files, files_width) + "  " + rows[i].path + "\n";
  return out;
}

}  // namespace glimmon::batch
