#include "batch/largest.h"

#include <algorithm>

#include "codepage/cp437.h"
#include "report/format.h"
#include "model/branch_table.h"

namespace glimmon::batch {
namespace {

std::string Digits(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return "0";
  text = text.substr(first, last - first + 1);
  while (text.size() > 1 && text[0] == '0') text.remove_prefix(1);
  return std::string(text);
}

// Byte counts stay text (no count is too large for them): the longer
// digit string is the larger number, and equal lengths compare as text.
bool MoreBytes(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() > b.size() : a > b;
}

std::string PadLeft(std::string_view text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}

std::string Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

}  // namespace

std::vector<Ranked> Largest(const Glimmon& g, size_t n, const std::string& root) {
  const TextTable& table = g.BranchTable;
  size_t rows = static_cast<size_t>(std::max<int64_t>(g.DirectoryCount, 0));
  std::vector<std::string> bytes(rows + 1);
  std::vector<uint32_t> order(rows);
  for (size_t r = 1; r <= rows; ++r) {
    bytes[r] = Digits(branch::Counts(g, static_cast<int64_t>(r)).bytes);
    order[r - 1] = static_cast<uint32_t>(r);
  }
  // Ties keep the listing's order, which is the tree's: the interpreter
  // lists every folder's names alphabetized and each subtree after its
  // folder, so equal sizes come in the order of their paths' names.
  n = std::min(n, rows);
  std::partial_sort(order.begin(), order.begin() + static_cast<long>(n), order.end(), [&](uint32_t a, uint32_t b) {
    return bytes[a] != bytes[b] ? MoreBytes(bytes[a], bytes[b]) : a < b;
  });
  constexpr uint32_t kUnranked = ~uint32_t{0};
  std::vector<uint32_t> place(rows + 1, kUnranked);
  for (size_t i = 0; i < n; ++i) place[order[i]] = static_cast<uint32_t>(i);

  // One pass down the rows builds the paths of the ranked ones: a row's
  // parent is the nearest row above it one level up, so the path of one
  // row per level is all there is to keep.
  std::vector<Ranked> out(n);
  std::vector<std::string> paths;  // by depth, of the rows above
  for (size_t r = 1; r <= rows; ++r) {
    // A row never sits more than one level below the row above it.
    size_t depth = std::min(static_cast<size_t>(std::max(branch::Depth(g, static_cast<int64_t>(r)), 0)), paths.size());
    if (r > 1) depth = std::max<size_t>(depth, 1);
    paths.resize(depth);
    std::string path = depth == 0 ? root : paths.back();
    if (depth > 0) {
      if (path.empty() || path.back() != '/') path += '/';
      path += Cp437ToUtf8(table.Get(r, branch::kName));
    }
    if (place[r] != kUnranked) out[place[r]] = {bytes[r], Digits(branch::Counts(g, static_cast<int64_t>(r)).files), path};
    paths.push_back(std::move(path));
  }
  return out;
}

std::string FormatRanked(const std::vector<Ranked>& rows) {
  std::vector<std::string> grouped;
  size_t bytes_width = 0, files_width = 0;
  for (const Ranked& r : rows) {
    grouped.push_back(Trimmed(FormatThousands(r.bytes)));
    bytes_width = std::max(bytes_width, grouped.back().size());
    files_width = std::max(files_width, r.files.size());
  }
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i)
    out += PadLeft(grouped[i], bytes_width) + "  " + PadLeft(rows[i].files, files_width) + "  " + rows[i].path + "\n";
  return out;
}

}  // namespace glimmon::batch
