#pragma once
#include <string>

namespace glimmon {

// Groups a digit text with commas between groups of three, counting every
// character after the leading blanks as a digit. The result is
// right-justified in 14 characters; a longer result keeps all its
// characters rather than losing the leftmost digits.
std::string FormatThousands(std::string digits);

}  // namespace glimmon
