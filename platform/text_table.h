// A two-dimensional table of texts, addressed by (row, column) from 0.
// Indexes are rounded to the nearest whole number; an access outside the
// bounds raises "subscript out of range" and, when skipped, has no effect
// (a read then gives the empty text).
#pragma once
#include <cstdint>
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
  std::string Get(double row, double column) const;
  void Set(double row, double column, std::string_view text);
  int LastRow() const { return rows_ - 1; }
  int LastColumn() const { return columns_ - 1; }

 private:
  bool Index(double row, double column, size_t& at) const;

  // Texts live in one arena; a cell is its offset and length there. A
  // table of a hundred thousand rows then costs a few bytes a cell instead
  // of a string object each. A text replaced by one of the same length is
  // overwritten in place (the tree passes do that for every row and level).
  struct Span {
    uint32_t offset = 0, length = 0;
  };
  int rows_ = 0, columns_ = 0;
  std::vector<Span> cells_;
  std::string arena_;
};

}  // namespace glimmon
