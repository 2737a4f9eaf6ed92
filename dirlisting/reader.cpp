#include "dirlisting/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dirlisting/layout.h"

namespace glimmon::dirlisting {
namespace {

bool StartsWith(std::string_view text, std::string_view mark) {
  return text.substr(0, mark.size()) == mark;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Sixteen bytes at a time (GCC and Clang vectors: SSE2, NEON or plain
// words, as the machine has): a byte is all ones where the bytes compared
// are equal.
typedef char Bytes16 __attribute__((vector_size(16)));
Bytes16 Load16(const char* at) {
  Bytes16 bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}
bool Any(Bytes16 bytes) {
  uint64_t halves[2];
  std::memcpy(halves, &bytes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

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

EntryRun EntriesAt(std::string_view block) {
  // Every mark of a summary line holds an 'f', which entries seldom do.
  static_assert(kSummaryMark.find('f') != std::string_view::npos &&
                kGrandTotalMark.find('f') != std::string_view::npos && kFreeMark.find('f') != std::string_view::npos);
  static_assert(kEntryWidth >= 32 && kEntryWidth <= 48 && kEntryWidth > kTimeColonAt && kDirMark[0] == '<');
  constexpr size_t kWithEnd = kEntryWidth + kEol.size();
  EntryRun run;
  const char* at = block.data();
  const char* const end = at + block.size();
  while (at < end) {
    const size_t left = static_cast<size_t>(end - at);
    if (at[0] == '\n' || (at[0] == '\r' && left >= 2 && at[1] == '\n')) {  // an empty line
      at += at[0] == '\n' ? 1 : 2;
      ++run.lines;
      continue;
    }
    if (left < kWithEnd || at[kEntryWidth] != '\r' || at[kEntryWidth + 1] != '\n') break;
    const std::string_view line(at, kEntryWidth);
    // KindOf tells a line by its first character other than a blank, so
    // most lines are kOther by their first.
    const char first = at[0];
    if ((first == ' ' || first == kHeaderMark[0] || first == kVolumeMark[0]) && KindOf(line) != Kind::kOther) break;
    // Three pieces of sixteen cover the columns; the last overlaps the
    // middle one rather than reach past the line.
    const Bytes16 a = Load16(at), b = Load16(at + 16), c = Load16(at + kEntryWidth - 16);
    // An LF: the line is shorter; an 'f': it may be a summary.
    if (Any((a == '\n') | (b == '\n') | (c == '\n') | (a == 'f') | (b == 'f') | (c == 'f'))) break;
    const bool angle = Any((a == '<') | (b == '<') | (c == '<'));
    run.files += angle ? IsFileEntry(line) : line[kTimeColonAt] == ':';
    ++run.lines;
    at += kWithEnd;
  }
  run.bytes = static_cast<size_t>(at - block.data());
  return run;
}

// Sixteen characters at a time: the pieces' ones where a backslash stands
// summed, byte by byte and then across the bytes of a word.
int Backslashes(std::string_view header) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const char* at = header.data();
  const size_t size = header.size();
  size_t i = 0;
  uint64_t count = 0;
  for (; i + 16 <= size; i += 16) {
    const Bytes16 ones = (Load16(at + i) == '\\') & 1;
    uint64_t halves[2];
    std::memcpy(halves, &ones, sizeof halves);
    count += ((halves[0] + halves[1]) * kOnes) >> 56;
  }
  for (; i < size; ++i) count += at[i] == '\\';
  return static_cast<int>(count);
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
