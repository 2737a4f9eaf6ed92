// The number texts of the screens and files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace glimmon {

// A number as an item of a line: a blank (or the minus sign), the digits,
// a blank: 53 gives " 53 ".
std::string NumberItem(int64_t value);
// A number turned into stored text: the blank in front, none behind.
std::string StoredNumber(int64_t value);
// The value of a decimal number at the start of `text` (blanks, tabs and
// line feeds before it skipped; digits with at most one point); 0 if none.
double NumericValue(std::string_view text);

}  // namespace glimmon
