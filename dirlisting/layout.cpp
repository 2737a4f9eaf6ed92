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

// The digits of `value` into the end of a buffer; returns where they start.
char* DigitsOf(char* end, ByteCount value) {
  // A 128-bit division is a library call: sums that fit in 64 bits (all
  // but a few sparse files' ones) take the plain division.
  return value <= UINT64_MAX ? Digits(end, static_cast<uint64_t>(value)) : Digits(end, value);
}

// `value` right-aligned in `width` columns at `at`, wider ones running
// on; returns the end.
char* PutNumber(char* at, ByteCount value, size_t width) {
  char buf[40];
  char* end = buf + sizeof buf;
  const char* start = DigitsOf(end, value);
  const size_t len = static_cast<size_t>(end - start);
  if (len < width) {
    std::memset(at, ' ', width - len);
    at += width - len;
  }
  std::memcpy(at, start, len);
  return at + len;
}

}  // namespace

void AppendNumber(std::string& out, ByteCount value, size_t width) {
  char buf[40];
  char* end = buf + sizeof buf;
  const char* start = DigitsOf(end, value);
  size_t len = static_cast<size_t>(end - start);
  if (len < width) out.append(width - len, ' ');
  out.append(start, len);
}

void PutEntry(char* line, const char* name, size_t name_len, const char* ext, size_t ext_len,
              bool is_dir, uint64_t size, EntryStamp when) {
  // Whole words, each byte past the name or extension made a blank: this
  // runs once for every entry of a listing.
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  static_assert(kNameWidth == 8 && kExtAt == kNameWidth + 1 && kExtWidth == 3 && kDirAt > kExtAt + 3);
  uint64_t n;
  std::memcpy(&n, name, 8);
  const uint64_t keep_name = name_len >= 8 ? ~0ULL : (uint64_t{1} << (8 * name_len)) - 1;
  n = (n & keep_name) | (kBlanks & ~keep_name);
  uint32_t e;
  std::memcpy(&e, ext, 4);
  const uint32_t keep_ext = (uint32_t{1} << (8 * std::min<size_t>(ext_len, 3))) - 1;
  e = (e & keep_ext) | (static_cast<uint32_t>(kBlanks) & ~keep_ext);
  std::memcpy(line, &n, 8);
  std::memcpy(line + kNameWidth, &kBlanks, 8);
  std::memcpy(line + kSizeEnd - 7, &kBlanks, 8);
  std::memcpy(line + kExtAt, &e, 4);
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
  std::memcpy(line + kDateAt, kMonthDays[when.date & 0x1FF].data(), 6);
  std::memcpy(line + kDateAt + 6, &kPairs[2 * static_cast<size_t>(when.date >> 9)], 2);
  std::memcpy(line + kDateAt + 8, kMinutes[when.minute].data(), 8);
  std::memcpy(line + kEntryWidth, kEol.data(), kEol.size());
}

void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, EntryStamp when) {
  char n[8] = {}, e[4] = {};
  const size_t name_len = std::min(name.size(), kNameWidth), ext_len = std::min(ext.size(), kExtWidth);
  std::memcpy(n, name.data(), name_len);
  std::memcpy(e, ext.data(), ext_len);
  const size_t at = out.size();
  out.resize(at + kEntryLineSize);
  PutEntry(out.data() + at, n, name_len, e, ext_len, is_dir, size, when);
}

void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, const EntryTime& when) {
  const bool valid = when.month >= 1 && when.month <= 12 && when.day >= 1 && when.day <= 31 &&
                     when.hour >= 0 && when.hour < 24 && when.minute >= 0 && when.minute < 60;
  if (valid) {
    AppendEntry(out, name, ext, is_dir, size,
                EntryStamp{DateCode(when.year, when.month, when.day), static_cast<uint16_t>(when.hour * 60 + when.minute)});
    return;
  }
  AppendEntry(out, name, ext, is_dir, size, EntryStamp{0, 0});
  // Fields out of range still fill their columns, digit by digit.
  char* line = out.data() + out.size() - kEntryLineSize;
  auto two = [&](size_t at, int v, char pad) {
    v = ((v % 100) + 100) % 100;
    line[at] = v >= 10 ? kPairs[2 * static_cast<size_t>(v)] : pad;
    line[at + 1] = kPairs[2 * static_cast<size_t>(v) + 1];
  };
  two(kDateAt, when.month, '0');
  two(kDateAt + 3, when.day, '0');
  two(kDateAt + 6, when.year, '0');
  line[kHourAt - 2] = line[kHourAt - 1] = ' ';
  two(kHourAt, when.hour % 12 == 0 ? 12 : when.hour % 12, ' ');
  two(kMinuteAt, when.minute, '0');
  line[kNoonAt] = when.hour < 12 ? 'a' : 'p';
}

void AppendSummary(std::string& out, uint64_t files, ByteCount bytes) {
  // In a buffer of its own and appended once: every directory has one.
  char line[128];
  char* at = PutNumber(line, files, kSummaryFilesWidth);
  *at++ = ' ';
  std::memcpy(at, kSummaryMark.data(), kSummaryMark.size());
  at += kSummaryMark.size();
  *at++ = ' ';
  at = PutNumber(at, bytes, kSummaryBytesWidth);
  static constexpr std::string_view kBytes = " bytes";
  std::memcpy(at, kBytes.data(), kBytes.size());
  at += kBytes.size();
  std::memcpy(at, kEol.data(), kEol.size());
  at += kEol.size();
  out.append(line, static_cast<size_t>(at - line));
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
