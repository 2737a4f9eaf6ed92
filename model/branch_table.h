// The layout of the branch table that the scan, the report and the menus
// share. Row 0 describes the drive, rows 1..DirectoryCount the directories
// in listing order (row 1 the root).
#pragma once
#include <algorithm>
#include <cstdint>
#include <ranges>
#include <string>
#include <string_view>

#include "model/glimmon.h"

namespace glimmon::branch {

// Row 0. Three columns: a row costs three cells, the same for every row.
inline constexpr int kVolumeLine = 0;
inline constexpr int kSerialLine = 1;
inline constexpr int kTotals = 2;       // size field, later its report form
// Directory rows.
inline constexpr int kName = 0;         // "C:\" for the root
inline constexpr int kTreeLine = 1;
inline constexpr int kSize = 2;         // size field, later its report form
inline constexpr int kLastColumn = 2;

// The directory rows 1..DirectoryCount, counted in whole numbers.
inline auto DirectoryRows(const Glimmon& g) {
  return std::views::iota(int64_t{1}, std::max<int64_t>(g.DirectoryCount, 0) + 1);
}

// A fresh table of `directories` rows (and their depths, all 0). False when
// it could not be made that large (the failure has been reported).
bool CreateTable(Glimmon& g, int64_t directories);

// A directory row's depth: 0 for the root, 0 for a row outside the table.
int Depth(const Glimmon& g, int64_t row);
void SetDepth(Glimmon& g, int64_t row, int depth);

// The level at which a row of depth `depth` stands in the tree, below
// `levels_above` levels of rows still open above it: the first row (the
// root) at 0, every other at least at 1 and never more than one level below
// the row above it. Its parent is the open row one level up.
inline size_t TreeLevel(int depth, size_t levels_above, bool first) {
  if (first) return 0;
  size_t level = depth > 0 ? static_cast<size_t>(depth) : 0;
  if (level > levels_above) level = levels_above;
  return level > 0 ? level : 1;
}

// The size field: where the byte count fits ten characters and the file
// count seven, exactly 17 characters: the bytes right-aligned in 10, the
// file count right-aligned in 7. A wider count keeps every digit: the bytes
// (right-aligned in at least 10), a ';' and the file count. `bytes` is the
// text as cut from the listing, blanks included.
std::string MakeSizeField(std::string_view bytes, long long files);

// The two parts of a size field (either form); `bytes` keeps its blanks.
void SplitSizeField(std::string_view field, std::string& bytes, std::string& files);
void SplitSizeField(std::string_view field, std::string_view& bytes, std::string_view& files);

// Row 1's preset: zero bytes in zero files.
inline constexpr std::string_view kEmptySizeField = "         0      0";

// A row's two counts through its size field (row 0: the drive's totals).
// `bytes` is the text as cut from the listing, `files` the file count's
// digits, both as they stand in the field (blanks included).
struct RowCounts {
  std::string bytes, files;
};
void SetCounts(Glimmon& g, int64_t row, std::string_view bytes, int64_t files);
RowCounts Counts(const Glimmon& g, int64_t row);
// The same counts seen in the table, without a copy: they stand until the
// table next changes. For a pass over every row.
struct RowCountsView {
  std::string_view bytes, files;
};
RowCountsView CountsView(const Glimmon& g, int64_t row);

}  // namespace glimmon::branch
