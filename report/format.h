#pragma once
#include <string>

namespace glimmon {

// Groups a digit text with commas, right-justified in 14 characters.
std::string FormatThousands(std::string digits);

}  // namespace glimmon
