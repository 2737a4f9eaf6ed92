// The labels of the progress rows, one definition for both front-ends: the
// console draws them indented on the screen, standard error shows them as
// they stand.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "model/glimmon.h"

namespace glimmon::progress_row {

inline constexpr std::string_view kReading = "Reading directories";
inline constexpr std::string_view kCounting = "Counting branches:";
inline constexpr std::string_view kBuilding = "Building the tree:";
inline constexpr std::string_view kRefining = "Refining the tree...";

inline std::string Writing() { return std::string("Writing ") + kReportFile; }
// Behind the count of directories listed.
inline std::string Unread(int64_t count) {
  std::string text = "(";
  text.append(std::to_string(count)).append(" could not be read)");
  return text;
}

}  // namespace glimmon::progress_row
