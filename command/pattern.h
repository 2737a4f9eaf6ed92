// DOS wildcards over long names: "*" matches any run of characters, "?" any
// one byte, letters match without regard to case, "*.*" matches every name,
// and a pattern ending in ".*" also matches a name without an extension.
#pragma once
#include <string>
#include <string_view>

namespace glimmon::command {

class NamePattern {
 public:
  explicit NamePattern(std::string_view pattern = "*.*");
  bool MatchesAll() const { return all_; }
  bool Matches(std::string_view name) const;

 private:
  std::string pattern_;
  bool all_ = false;
};

}  // namespace glimmon::command
