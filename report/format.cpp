#include "report/format.h"

#include "flow/stages.h"
#include "platform/step.h"

namespace glimmon {

namespace {
constexpr size_t kFieldWidth = 14;
}  // namespace

std::string_view WithoutLeadingBlanks(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string FormatThousands(std::string digits) {
  StageScope scope(stage::kNumberFormatting);
  std::string grouped;
  AppendGrouped(grouped, WithoutLeadingBlanks(digits));
  if (grouped.size() < kFieldWidth) grouped.insert(0, kFieldWidth - grouped.size(), ' ');
  return grouped;
}

void AppendGrouped(std::string& out, std::string_view digits) {
  const size_t n = digits.size(), at = out.size();
  out.resize(at + GroupedLength(digits));
  char* to = out.data() + at;
  // Left to right: a comma goes in front of every group of three counted
  // from the right end, never at either end.
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) *to++ = ',';
    *to++ = digits[i];
  }
}

std::string PadLeft(std::string_view text, size_t width) {
  std::string out(text.size() < width ? width - text.size() : 0, ' ');
  out += text;
  return out;
}

std::string TrimLeading(std::string_view text) { return std::string(WithoutLeadingBlanks(text)); }

}  // namespace glimmon
