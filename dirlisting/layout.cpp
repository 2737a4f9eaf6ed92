#include "dirlisting/layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace glimmon::dirlisting {
namespace {

// "00" to "99": two digits a step, as every entry line writes a dozen.
constexpr auto kPairs = [] {
  std::array<char, 200> p{};
  for (int i = 0; i < 100; ++i) {
    p[2 * i] = static_cast<char>('0' + i / 10);
    p[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return p;
}();

// "mm-dd-" of every day of the year, and "  hh:mma" of every minute of a
// day (the blanks before the hour included): an entry line copies its date
// and time from them instead of writing them digit by digit.
constexpr auto kMonthDays = [] {
  std::array<std::array<char, 6>, 12 * 31> t{};
  for (int m = 0; m < 12; ++m)
    for (int d = 0; d < 31; ++d)
      t[static_cast<size_t>(m * 31 + d)] = {static_cast<char>('0' + (m + 1) / 10), static_cast<char>('0' + (m + 1) % 10), '-',
                                            static_cast<char>('0' + (d + 1) / 10), static_cast<char>('0' + (d + 1) % 10), '-'};
  return t;
}();
constexpr auto kMinutes = [] {
  std::array<std::array<char, 8>, 24 * 60> t{};
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 60; ++m) {
      const int h12 = h % 12 == 0 ? 12 : h % 12;
      t[static_cast<size_t>(h * 60 + m)] = {' ', ' ', h12 >= 10 ? '1' : ' ', static_cast<char>('0' + h12 % 10), ':',
                                            static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), h < 12 ? 'a' : 'p'};
    }
  return t;
}();

// Up to eight bytes, in two fixed-size copies that may overlap: a call to
// copy a few bytes would cost more than the copy.
void CopyShort(char* to, const char* from, size_t n) {
  if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    *to = *from;
  }
}

// Digits of `value` into the end of buf; returns where they start.
template <typename Number>
char* Digits(char* end, Number value) {
  while (value >= 100) {
    const auto pair = static_cast<size_t>(value % 100) * 2;
    value /= 100;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  }
  if (value >= 10) {
    *--end = kPairs[static_cast<size_t>(value) * 2 + 1];
    *--end = kPairs[static_cast<size_t>(value) * 2];
  } else {
    *--end = static_cast<char>('0' + static_cast<int>(value));
  }
  return end;
}

static_assert(kSummaryFilesWidth + 1 + kSummaryMark.size() + 1 == kSummaryBytesAt,
              "the byte count starts where the summary's words end");
static_assert(kDirAt + kDirMark.size() <= kSizeEnd && kSizeEnd < kDateAt);
static_assert(kDateAt + 8 < kHourAt && kHourAt + 2 == kTimeColonAt && kTimeColonAt + 1 == kMinuteAt);
static_assert(kMinuteAt + 2 == kNoonAt && kNoonAt + 1 == kEntryWidth);
static_assert(kDateAt + 8 + 2 == kHourAt && kDateAt + 8 + 8 == kEntryWidth, "the tables' texts fill these columns");

}  // namespace

void AppendNumber(std::string& out, ByteCount value, size_t width) {
  char buf[40];
  char* end = buf + sizeof buf;
  // A 128-bit division is a library call: sums that fit in 64 bits (all
  // but a few sparse files' ones) take the plain division.
  char* start = value <= UINT64_MAX ? Digits(end, static_cast<uint64_t>(value)) : Digits(end, value);
  size_t len = static_cast<size_t>(end - start);
  if (len < width) out.append(width - len, ' ');
  out.append(start, len);
}

void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, const EntryTime& when) {
  // Built in place: this runs once for every file of a listing.
  char line[kEntryWidth + kEol.size()];
  std::memset(line, ' ', kEntryWidth);
  static_assert(kNameWidth <= 8 && kExtWidth <= 8);
  CopyShort(line, name.data(), std::min(name.size(), kNameWidth));
  CopyShort(line + kExtAt, ext.data(), std::min(ext.size(), kExtWidth));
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
  auto two = [&](int at, int v, char pad) {  // v is 0-99
    line[at] = v >= 10 ? kPairs[2 * static_cast<size_t>(v)] : pad;
    line[at + 1] = kPairs[2 * static_cast<size_t>(v) + 1];
  };
  const int year = ((when.year % 100) + 100) % 100;
  if (when.month >= 1 && when.month <= 12 && when.day >= 1 && when.day <= 31 && when.hour >= 0 &&
      when.hour < 24 && when.minute >= 0 && when.minute < 60) {
    std::memcpy(line + kDateAt, kMonthDays[static_cast<size_t>((when.month - 1) * 31 + when.day - 1)].data(), 6);
    std::memcpy(line + kDateAt + 6, &kPairs[2 * static_cast<size_t>(year)], 2);
    std::memcpy(line + kDateAt + 8, kMinutes[static_cast<size_t>(when.hour * 60 + when.minute)].data(), 8);
  } else {
    two(kDateAt, when.month, '0');
    line[kDateAt + 2] = '-';
    two(kDateAt + 3, when.day, '0');
    line[kDateAt + 5] = '-';
    two(kDateAt + 6, year, '0');
    two(kHourAt, when.hour % 12 == 0 ? 12 : when.hour % 12, ' ');
    line[kTimeColonAt] = ':';
    two(kMinuteAt, when.minute, '0');
    line[kNoonAt] = when.hour < 12 ? 'a' : 'p';
  }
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
