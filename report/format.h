#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace glimmon {

// Groups a digit text with commas between groups of three, counting every
// character after the leading blanks as a digit. The result is
// right-justified in 14 characters; a longer result keeps all its
// characters rather than losing the leftmost digits.
std::string FormatThousands(std::string digits);
// The same grouping without the justification, of digits that have no
// leading blanks (a pass over every row strips them once), appended to
// `out`; and how long it is.
void AppendGrouped(std::string& out, std::string_view digits);
inline size_t GroupedLength(std::string_view digits) {
  return digits.empty() ? 0 : digits.size() + (digits.size() - 1) / 3;
}

// `text` behind enough blanks to fill `width`; a longer text stays whole.
std::string PadLeft(std::string_view text, size_t width);
// `text` without its leading blanks.
std::string TrimLeading(std::string_view text);
std::string_view WithoutLeadingBlanks(std::string_view text);

}  // namespace glimmon
