// A two-dimensional table of texts, addressed by (row, column) from 0.
// Indexes are rounded to the nearest whole number; an access outside the
// bounds raises "subscript out of range" and, when skipped, has no effect
// (a read then gives the empty text).
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glimmon {

class TextTable {
 public:
  TextTable() = default;
  TextTable(double last_row, double last_column) { Create(last_row, last_column); }

  // Discards the contents; every element empty again.
  void Create(double last_row, double last_column);
  // Makes `last_row` the last row and keeps the rows that stay; new rows
  // are empty. The table grows without moving what it holds.
  void Resize(double last_row);
  std::string Get(double row, double column) const;
  // The same text without a copy; it stands until the table next changes.
  std::string_view View(double row, double column) const;
  void Set(double row, double column, std::string_view text);
  // The characters of a cell, to change in place (its length stays); empty
  // for an empty cell or one outside the bounds (which raises as Get does).
  std::span<char> Chars(double row, double column);
  // The same three for a whole index, as a pass over every row gives: no
  // rounding to do. An index outside the bounds fares as above.
  std::string_view ViewAt(int64_t row, int column) const {
    const Span* cell = CellAt(row, column);
    if (!cell) return View(static_cast<double>(row), column);
    const std::span<char> text = TextIn(*cell);
    return {text.data(), text.size()};
  }
  void SetAt(int64_t row, int column, std::string_view text) {
    Span* cell = CellAt(row, column);
    if (!cell) return Set(static_cast<double>(row), column, text);
    Store(*cell, text);
  }
  std::span<char> CharsAt(int64_t row, int column) {
    const Span* cell = CellAt(row, column);
    if (!cell) return Chars(static_cast<double>(row), column);
    return TextIn(*cell);
  }
  int LastRow() const { return rows_ - 1; }
  int LastColumn() const { return columns_ - 1; }

 private:
  // Texts live in blocks of an arena; a cell is its place and length
  // there. A table of a hundred thousand rows then costs a few bytes a
  // cell instead of a string object each, and neither the cells nor the
  // arena are ever copied to grow. A text replaced by one of the same
  // length is overwritten in place (the tree passes do that for every row
  // and level).
  struct Span {
    uint32_t offset = 0, length = 0;  // a long text: its index in `long_`, kLong set in length
  };
  static constexpr uint32_t kLong = 0x80000000u;
  static constexpr size_t kChunkRows = 1024;
  static constexpr size_t kBlock = 256 * 1024;

  bool Index(double row, double column, Span*& cell) const;
  bool RoundedIndex(double row, double column, Span*& cell) const;
  // The cell at an index within the bounds.
  Span& CellOf(size_t row, size_t column) const {
    return chunks_[row / kChunkRows][(row % kChunkRows) * static_cast<size_t>(columns_) + column];
  }
  Span* CellAt(int64_t row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
    return &CellOf(static_cast<size_t>(row), static_cast<size_t>(column));
  }
  bool Resized(long last_row);
  char* Place(const Span& span) const {
    if (span.length & kLong) return const_cast<char*>(long_[span.offset].data());
    return blocks_[span.offset / kBlock].get() + span.offset % kBlock;
  }
  // A cell's characters; none for an empty cell.
  std::span<char> TextIn(const Span& cell) const {
    return cell.length ? std::span<char>(Place(cell), cell.length & ~kLong) : std::span<char>();
  }
  // A cell's new text: in place when the length stays, else in the arena.
  void Store(Span& cell, std::string_view text) {
    if ((cell.length & ~kLong) != text.size()) return StoreNew(cell, text);
    if (!text.empty()) std::memcpy(Place(cell), text.data(), text.size());
  }
  void StoreNew(Span& cell, std::string_view text);

  int rows_ = 0, columns_ = 0;
  std::vector<std::unique_ptr<Span[]>> chunks_;  // kChunkRows rows each
  std::vector<std::unique_ptr<char[]>> blocks_;  // kBlock bytes each
  size_t used_ = 0;                              // of the last block
  std::vector<std::string> long_;                // texts longer than a block
};

}  // namespace glimmon
