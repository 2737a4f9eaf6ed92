/*
 * Tests names against a DOS wildcard pattern; the constructor settles once whether every name
 * matches, so Matches can then skip the glob.
 */
#include "command/pattern.h"

namespace glimmon::command {
namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Glob(std::string_view p, std::string_view s) {
  // Iterative matching with one backtrack point: linear for one "*" run.
  size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || Fold(p[pi]) == Fold(s[si]))) {
      ++pi, ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string_view::npos) {
      // The last star takes one more byte and matching resumes after it: for "*ab" on "aab", "b"
      // fails at index 1, so si restarts at 1.
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern) : pattern_(pattern) {
  all_ = pattern_.empty() || pattern_.find_first_not_of('*') == std::string::npos ||
         pattern_ == "*.*";
}

bool NamePattern::Matches(std::string_view name) const {
  if (all_) return true;
  if (Glob(pattern_, name)) return true;
  std::string_view p = pattern_;
  // "README.*" also takes "README", by a second try without the ".*".
  if (p.size() >= 2 && p.substr(p.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return Glob(p.substr(0, p.size() - 2), name);
  return false;
}

}  // namespace glimmon::command
