#include "dirlisting/layout.h"

#include <algorithm>
#include <cstring>

namespace glimmon::dirlisting {
namespace {

// Digits of `value` into the end of buf; returns where they start.
template <typename Number>
char* Digits(char* end, Number value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  return end;
}

static_assert(kSummaryFilesWidth + 1 + kSummaryMark.size() + 1 == kSummaryBytesAt,
              "the byte count starts where the summary's words end");
static_assert(kDirAt + kDirMark.size() <= kSizeEnd && kSizeEnd < kDateAt);
static_assert(kDateAt + 8 < kHourAt && kHourAt + 2 == kTimeColonAt && kTimeColonAt + 1 == kMinuteAt);
static_assert(kMinuteAt + 2 == kNoonAt && kNoonAt + 1 == kEntryWidth);

}  // namespace

void AppendNumber(std::string& out, ByteCount value, size_t width) {
  char buf[40];
  char* end = buf + sizeof buf;
  char* start = Digits(end, value);
  size_t len = static_cast<size_t>(end - start);
  if (len < width) out.append(width - len, ' ');
  out.append(start, len);
}

void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, const EntryTime& when) {
  // Built in place: this runs once for every file of a listing.
  char line[kEntryWidth + kEol.size()];
  std::memset(line, ' ', kEntryWidth);
  std::memcpy(line, name.data(), std::min(name.size(), kNameWidth));
  std::memcpy(line + kExtAt, ext.data(), std::min(ext.size(), kExtWidth));
  if (is_dir) {
    std::memcpy(line + kDirAt, kDirMark.data(), kDirMark.size());
  } else if (size <= 9999999999ULL) {
    Digits(line + kSizeEnd, size);
  } else {
    // Nine digits and a unit keep the time colon in its column.
    static constexpr char kUnits[] = "KMGT";
    int unit = 0;
    uint64_t v = size >> 10;
    while (v > 999999999ULL && unit < 3) v >>= 10, ++unit;
    line[kSizeEnd - 1] = kUnits[unit];
    Digits(line + kSizeEnd - 1, v);
  }
  auto two = [&](int at, int v, char pad) {
    line[at] = v >= 10 ? static_cast<char>('0' + v / 10) : pad;
    line[at + 1] = static_cast<char>('0' + v % 10);
  };
  two(kDateAt, when.month, '0');
  line[kDateAt + 2] = '-';
  two(kDateAt + 3, when.day, '0');
  line[kDateAt + 5] = '-';
  two(kDateAt + 6, ((when.year % 100) + 100) % 100, '0');
  two(kHourAt, when.hour % 12 == 0 ? 12 : when.hour % 12, ' ');
  line[kTimeColonAt] = ':';
  two(kMinuteAt, when.minute, '0');
  line[kNoonAt] = when.hour < 12 ? 'a' : 'p';
  std::memcpy(line + kEntryWidth, kEol.data(), kEol.size());
  out.append(line, sizeof line);
}

void AppendSummary(std::string& out, uint64_t files, ByteCount bytes) {
  AppendNumber(out, files, kSummaryFilesWidth);
  out.push_back(' ');
  out.append(kSummaryMark);
  out.push_back(' ');
  AppendNumber(out, bytes, kSummaryBytesWidth);
  out.append(" bytes");
  out.append(kEol);
}

void AppendGrandTotalHeading(std::string& out) {
  out.append(5, ' ');
  out.append(kGrandTotalMark);
  out.append(kEol);
}

void AppendFree(std::string& out, uint64_t bytes) {
  out.append(kSummaryBytesAt, ' ');
  AppendNumber(out, bytes, kSummaryBytesWidth);
  out.push_back(' ');
  out.append(kFreeMark);
  out.append(kEol);
}

void AppendHeader(std::string& out, char drive, std::string_view path) {
  out.push_back(' ');
  out.append(kHeaderMark);
  out.push_back(' ');
  out.push_back(drive);
  out.append(":\\");
  out.append(path);
  out.append(kEol);
}

void AppendVolumeLines(std::string& out, char drive, std::string_view label, uint32_t serial) {
  out.push_back(' ');
  out.append(kVolumeMark);
  out.append(" drive ");
  out.push_back(drive);
  if (label.empty()) {
    out.append(" has no label");
  } else {
    out.append(" is ");
    out.append(label);
  }
  out.append(kEol);
  static const char kHex[] = "0123456789ABCDEF";
  out.push_back(' ');
  out.append(kSerialMark);
  out.append(" Number is ");
  for (int i = 7; i >= 0; --i) {
    out.push_back(kHex[(serial >> (4 * i)) & 0xF]);
    if (i == 4) out.push_back('-');
  }
  out.append(kEol);
}

void AppendUnreadable(std::string& out, char drive, std::string_view path, std::string_view reason) {
  out.append(kUnreadableMark);
  out.push_back(drive);
  out.append(":\\");
  out.append(path);
  out.append(": ");
  out.append(reason);
}

}  // namespace glimmon::dirlisting
