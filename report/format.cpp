#include "report/format.h"

#include "flow/stages.h"
#include "platform/step.h"

namespace glimmon {

namespace {
constexpr size_t kFieldWidth = 14;
}  // namespace

std::string FormatThousands(std::string digits) {
  StageScope scope(stage::kNumberFormatting);
  size_t start = digits.find_first_not_of(' ');
  if (start == std::string::npos) start = digits.size();
  const size_t n = digits.size() - start;
  std::string grouped;
  grouped.reserve(n + n / 3);
  // Left to right: a comma goes in front of every group of three counted
  // from the right end, never at either end.
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) grouped += ',';
    grouped += digits[start + i];
  }
  if (grouped.size() < kFieldWidth) grouped.insert(0, kFieldWidth - grouped.size(), ' ');
  return grouped;
}

std::string PadLeft(std::string_view text, size_t width) {
  std::string out(text.size() < width ? width - text.size() : 0, ' ');
  out += text;
  return out;
}

std::string TrimLeading(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

}  // namespace glimmon
