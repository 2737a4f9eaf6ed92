/*
 * Walks a real folder on disk, summing each directory's own regular files, and turns a real name
 * into the form the tests expect in a report.
 */
#include "tests/batch/tree_oracle.h"

namespace glimmon::testing {

namespace fs = std::filesystem;

WalkedTree Walk(const fs::path& root) {
  WalkedTree tree;
  // Gives the root its entry even when it holds no file.
  tree[{}];
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    std::vector<std::string> names;
    for (const fs::path& part : fs::relative(e.path(), root)) names.push_back(part.string());
    // Must come first: is_directory and is_regular_file follow a link to its target.
    if (e.is_symlink()) continue;
    if (e.is_directory()) {
      tree[names];
    } else if (e.is_regular_file()) {
      names.pop_back();
      tree[names].bytes += e.file_size();
      tree[names].files += 1;
    }
  }
  return tree;
}

std::string ShownName(const std::string& name) {
  std::string shown;
  for (size_t i = 0; i < name.size();) {
    std::string rest = name.substr(i);
    if (rest.starts_with("\u2603") || rest.starts_with("\u2605")) {
      shown += '?';
      i += 3;
    } else {
      shown += name[i++];
    }
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

}  // namespace glimmon::testing
