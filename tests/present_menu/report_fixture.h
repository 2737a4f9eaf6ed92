// GLIMMON.TXT fixtures shaped like the report writer's output: numbered
// lines ("line 1", "line 2", ...), the closing double rule on the line
// before the last, and the empty last line.
#pragma once
#include <string>

namespace glimmon::testing {

inline const std::string kClosingRule(76, '\xCD');

// The line count the report writer produces for `directories`.
inline int ReportLineCount(int directories) {
  return directories > 1 ? directories + 12 : directories + 10;
}

inline std::string ReportText(int lines) {
  std::string text;
  for (int k = 1; k <= lines - 2; ++k) text += "line " + std::to_string(k) + "\r\n";
  text += kClosingRule + "\r\n\r\n";
  return text;
}

}  // namespace glimmon::testing
