// A two-dimensional table of texts, addressed by (row, column) from 0.
// Indexes are rounded to the nearest whole number; an access outside the
// bounds raises "subscript out of range" and, when skipped, has no effect
// (a read then gives the empty text).
#pragma once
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

  int rows_ = 0, columns_ = 0;
  std::vector<std::string> cells_;
};

}  // namespace glimmon
