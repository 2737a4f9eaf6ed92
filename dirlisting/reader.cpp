#include "dirlisting/reader.h"

#include <algorithm>

#include "dirlisting/layout.h"

namespace glimmon::dirlisting {
namespace {

bool StartsWith(std::string_view text, std::string_view mark) {
  return text.substr(0, mark.size()) == mark;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Kind KindOf(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && line[first] == ' ') ++first;
  // Most lines are entries, whose first character already rules them out.
  static_assert(kSerialMark[0] == kVolumeMark[0]);
  if (first == line.size() || (line[first] != kHeaderMark[0] && line[first] != kVolumeMark[0])) return Kind::kOther;
  std::string_view text = line.substr(first);
  if (StartsWith(text, kHeaderMark)) return Kind::kHeader;
  if (StartsWith(text, kVolumeMark)) return Kind::kVolume;
  if (StartsWith(text, kSerialMark)) return Kind::kSerial;
  return Kind::kOther;
}

bool IsFileEntry(std::string_view line) {
  return line.size() > kTimeColonAt && line[kTimeColonAt] == ':' && line.find(kDirMark) == std::string_view::npos;
}

bool IsSummary(std::string_view line) { return line.find(kSummaryMark) != std::string_view::npos; }

bool IsGrandTotal(std::string_view line) {
  return line.find(kGrandTotalMark) != std::string_view::npos;
}

bool IsFreeLine(std::string_view line) { return line.find(kFreeMark) != std::string_view::npos; }

int Backslashes(std::string_view header) {
  return static_cast<int>(std::count(header.begin(), header.end(), '\\'));
}

std::string_view BranchName(std::string_view header) {
  size_t last = header.rfind('\\');
  return last == std::string_view::npos ? std::string_view() : header.substr(last + 1);
}

std::string_view SummaryBytes(std::string_view line) {
  constexpr size_t kFirst = kSummaryBytesAt, kLast = kSummaryBytesAt + kSummaryBytesWidth;
  if (line.size() <= kFirst) return {};
  size_t run = kFirst;
  while (run < line.size() && line[run] == ' ') ++run;
  size_t digits = run;
  while (run < line.size() && IsDigit(line[run])) ++run;
  size_t end = std::min(line.size(), kLast);
  if (run > digits) end = std::max(end, run);
  return line.substr(kFirst, end - kFirst);
}

std::optional<Unreadable> UnreadableOf(std::string_view line) {
  if (!StartsWith(line, kUnreadableMark)) return std::nullopt;
  line.remove_prefix(kUnreadableMark.size());
  size_t reason = line.rfind(": ");
  if (reason == std::string_view::npos) return Unreadable{line, {}};
  return Unreadable{line.substr(0, reason), line.substr(reason)};
}

}  // namespace glimmon::dirlisting
