// What changed between two trees of directories: the lines that
// glimmon --changes prints, one per directory whose own bytes or files
// changed, that came or that went, then the totals.
#pragma once
#include <string>
#include <vector>

#include "readback/report_reader.h"

namespace glimmon::batch {

// How a line writes a directory's path: the root, then each name below it
// after `separator` (none is added after a root that ends with it).
struct PathStyle {
  std::string root;
  char separator = '/';
};

// Directories are matched by their parent and their name with trailing
// blanks removed; siblings with such names alike are matched by their
// order among themselves. Both trees are in tree order, the root first.
// A tree with the name its failures are told under (a file, a folder).
struct NamedTree {
  const std::vector<readback::StoredDirectory>& dirs;
  std::string name;
};

// False, with `error` the whole line, when a count is no number or too
// large to compare (more than 38 digits).
bool ChangeLines(const NamedTree& old_tree, const NamedTree& new_tree, const PathStyle& style, std::string& out,
                 std::string& error);

}  // namespace glimmon::batch
