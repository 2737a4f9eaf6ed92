#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "flow/numbers.h"

namespace glimmon {

std::string NumberText(double value) {
  char buf[48];
  buf[0] = value < 0 ? '-' : ' ';
  double mag = std::fabs(value);
  if (mag == std::floor(mag) && mag < 1e15) {
    // Whole numbers are nearly all there is (counts, rows, widths), and the
    // progress displays write one per directory: no printf for them.
    auto end = std::to_chars(buf + 1, buf + sizeof buf, static_cast<long long>(mag)).ptr;
    return std::string(buf, end);
  }
  std::snprintf(buf + 1, sizeof buf - 1, "%.7g", mag);
  return buf;
}

std::string NumberItem(double value) { return NumberText(value) + " "; }

double NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  std::string digits;
  bool point = false;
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
