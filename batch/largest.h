// The directories with the most bytes directly in them, or in their whole
// branches, from the branch table the parser filled: largest first, ties
// in the listing's order.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/glimmon.h"

namespace glimmon::batch {

struct Ranked {
  std::string bytes;  // digits, no leading blanks or zeros ("0" for none)
  std::string files;
  std::string path;   // UTF-8: `root`, then the names below it joined by "/"
};

// A count as a size field holds it, as digits without blanks or leading
// zeros ("0" for none).
std::string CountDigits(std::string_view text);

// At most `n` rows of the table (its size fields as the parser left them),
// largest first. `root` names the root row (row 1). With `whole_branches`
// a row counts itself and every row below it.
std::vector<Ranked> Largest(const Glimmon& g, size_t n, const std::string& root, bool whole_branches = false);

// One line each: the bytes grouped with commas and the file count, both
// right-aligned in columns as wide as the widest, then the path.
std::string FormatRanked(const std::vector<Ranked>& rows);

}  // namespace glimmon::batch
