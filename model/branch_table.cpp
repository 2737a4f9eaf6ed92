/*
 * Keeps each row's depth in a vector beside the text table, and packs its byte and file counts
 * into one text cell. CreateTable must succeed before depths can be stored. SetCounts and
 * MakeSizeField share one builder, and the readers all end in the string_view form of
 * SplitSizeField, so builder and splitter must agree on the layout.
 */
#include "model/branch_table.h"

#include <charconv>

namespace glimmon::branch {

bool CreateTable(Glimmon& g, int64_t directories) {
  g.Depths.clear();
  g.BranchTable.Create(static_cast<double>(directories), kLastColumn);
  // On failure Depths stays empty, so Depth answers 0 and SetDepth does nothing.
  if (g.BranchTable.LastRow() != directories || g.BranchTable.LastColumn() != kLastColumn) return false;
  // One more than the directories, because row 0 is the drive.
  g.Depths.assign(static_cast<size_t>(directories) + 1, 0);
  return true;
}

int Depth(const Glimmon& g, int64_t row) {
  return row >= 0 && static_cast<size_t>(row) < g.Depths.size() ? g.Depths[static_cast<size_t>(row)] : 0;
}

void SetDepth(Glimmon& g, int64_t row, int depth) {
  if (row >= 0 && static_cast<size_t>(row) < g.Depths.size()) g.Depths[static_cast<size_t>(row)] = depth;
}

namespace {

// The size field into `field`, reusing its room.
void BuildSizeField(std::string& field, std::string_view bytes, long long files) {
  char digits[24];
  const std::string_view count(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, files).ptr - digits));
  field.assign(bytes.size() < 10 ? 10 - bytes.size() : 0, ' ');
  field += bytes;
  // Bytes "1234" and 56 files give six blanks, "1234", five blanks, "56": 17 characters. With
  // 12345678 files the count needs eight places, so ';' marks the border instead.
  if (bytes.size() <= 10 && count.size() <= 7) field.append(7 - count.size(), ' ');
  else field += ';';
  field += count;
}

}  // namespace

std::string MakeSizeField(std::string_view bytes, long long files) {
  std::string field;
  BuildSizeField(field, bytes, files);
  return field;
}

void SetCounts(Glimmon& g, int64_t row, std::string_view bytes, int64_t files) {
  // One row after another: the field's room is kept from row to row.
  thread_local std::string field;
  BuildSizeField(field, bytes, files);
  g.BranchTable.SetAt(row, row == 0 ? kTotals : kSize, field);
}

RowCounts Counts(const Glimmon& g, int64_t row) {
  RowCountsView view = CountsView(g, row);
  return {std::string(view.bytes), std::string(view.files)};
}

RowCountsView CountsView(const Glimmon& g, int64_t row) {
  RowCountsView counts;
  SplitSizeField(g.BranchTable.ViewAt(row, row == 0 ? kTotals : kSize), counts.bytes, counts.files);
  return counts;
}

void SplitSizeField(std::string_view field, std::string& bytes, std::string& files) {
  std::string_view b, f;
  SplitSizeField(field, b, f);
  bytes = b;
  files = f;
}

void SplitSizeField(std::string_view field, std::string_view& bytes, std::string_view& files) {
  // A field without ';' has its border fixed after character 10, which is why the builder must
  // mark every wider one.
  size_t mark = field.find(';');
  if (mark == std::string_view::npos) {
    bytes = field.substr(0, 10);
    files = field.size() > 10 ? field.substr(10) : std::string_view();
  } else {
    bytes = field.substr(0, mark);
    files = field.substr(mark + 1);
  }
}

}  // namespace glimmon::branch
