/*
 * Turns whole numbers into text with a blank or minus in front, and reads unsigned decimal text
 * back.
 */
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "flow/numbers.h"

namespace glimmon {

std::string StoredNumber(int64_t value) {
  // Room for the sign and the at most 19 digits of the magnitude, so the conversion cannot run out
  // of space.
  char buf[24];
  buf[0] = value < 0 ? '-' : ' ';
  // The magnitude as unsigned, so that the most negative value keeps its digits.
  uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  auto end = std::to_chars(buf + 1, buf + sizeof buf, mag).ptr;
  return std::string(buf, end);
}

std::string NumberItem(int64_t value) { return StoredNumber(value) + " "; }

double NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  std::string digits;
  bool point = false;
  // Stops at the first character that does not fit: "12.5.3" gives 12.5, and "-5" gives 0.
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') digits += c;
    else if (c == '.' && !point) { point = true; digits += c; }
    else break;
  }
  if (digits.empty() || digits == ".") return 0;
  return std::strtod(digits.c_str(), nullptr);
}

}  // namespace glimmon
