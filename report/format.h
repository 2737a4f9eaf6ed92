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

// `text` behind enough blanks to fill `width`; a longer text stays whole.
std::string PadLeft(std::string_view text, size_t width);
// `text` without its leading blanks.
std::string TrimLeading(std::string_view text);

}  // namespace glimmon
