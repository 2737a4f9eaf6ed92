/*
 * Sorts out the lines of a recursive DIR listing and cuts fields from them. Each function judges
 * one line alone and keeps no state, so a caller must remember which header came before. Returned
 * text is a view into the caller's line and lasts no longer than it.
 */
#include "scan/listing.h"

#include <algorithm>

namespace glimmon::listing {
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
  if (first == line.size() || (line[first] != 'D' && line[first] != 'V')) return Kind::kOther;
  std::string_view text = line.substr(first);
  if (StartsWith(text, "Directory of")) return Kind::kHeader;
  if (StartsWith(text, "Volume in")) return Kind::kVolume;
  if (StartsWith(text, "Volume Serial")) return Kind::kSerial;
  return Kind::kOther;
}

bool IsFileEntry(std::string_view line) {
  // The length test comes first because it makes line[35], the 36th character, readable.
  return line.size() >= 36 && line[35] == ':' && line.find("<DIR>") == std::string_view::npos;
}

bool IsSummary(std::string_view line) { return line.find("file(s)") != std::string_view::npos; }

bool IsGrandTotal(std::string_view line) {
  return line.find("Total files listed:") != std::string_view::npos;
}

bool IsFreeLine(std::string_view line) { return line.find("bytes free") != std::string_view::npos; }

int Backslashes(std::string_view header) {
  return static_cast<int>(std::count(header.begin(), header.end(), '\\'));
}

std::string_view BranchName(std::string_view header) {
  size_t last = header.rfind('\\');
  return last == std::string_view::npos ? std::string_view() : header.substr(last + 1);
}

std::string_view SummaryBytes(std::string_view line) {
  constexpr size_t kFirst = 18, kLast = 28;  // characters 19..28, counted from 1
  if (line.size() <= kFirst) return {};
  size_t run = kFirst;
  while (run < line.size() && line[run] == ' ') ++run;
  size_t digits = run;
  while (run < line.size() && IsDigit(line[run])) ++run;
  size_t end = std::min(line.size(), kLast);
  // A run of digits longer than the field is kept whole: 24 digits from index 18 end at 42, not
  // 28.
  if (run > digits) end = std::max(end, run);
  return line.substr(kFirst, end - kFirst);
}

}  // namespace glimmon::listing
