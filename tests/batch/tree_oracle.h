// The tests' own view of a folder tree, walked without the program: each
// directory's own bytes and files, keyed by the names of its path.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace glimmon::testing {

struct OwnCounts {
  uintmax_t bytes = 0, files = 0;
};

// By the real names below the root ({} the root itself), in byte order.
// Only regular files are counted (the trees hold no links).
using WalkedTree = std::map<std::vector<std::string>, OwnCounts>;
WalkedTree Walk(const std::filesystem::path& root);

// A name as the report shows it, for the names these tests use: every
// character that is not ASCII but ☃ or ★ kept, those two as "?", and
// trailing blanks gone.
std::string ShownName(const std::string& name);

}  // namespace glimmon::testing
