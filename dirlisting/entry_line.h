// An entry line written whole into room of its writer's own, made inline
// where the interpreter writes a directory's lines: a call for every line
// would cost more than the line. The tables it copies from are here too.
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dirlisting/layout.h"

namespace glimmon::dirlisting {
namespace line_parts {

// "00" to "99": two digits a step, as every entry line writes a dozen.
inline constexpr auto kPairs = [] {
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
inline constexpr auto kMonthDays = [] {
  std::array<std::array<char, 6>, 12 * 31> t{};
  for (int m = 0; m < 12; ++m)
    for (int d = 0; d < 31; ++d)
      t[static_cast<size_t>(m * 31 + d)] = {static_cast<char>('0' + (m + 1) / 10), static_cast<char>('0' + (m + 1) % 10), '-',
                                            static_cast<char>('0' + (d + 1) / 10), static_cast<char>('0' + (d + 1) % 10), '-'};
  return t;
}();
inline constexpr auto kMinutes = [] {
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
inline char* Digits(char* end, Number value) {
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

}  // namespace line_parts

// An entry line into `line` (kEntryLineSize bytes, its line end included).
// Eight bytes are read at `name` and four at `ext`; only the first
// `name_len` (at most 8) and `ext_len` (at most 3) are shown.
inline void PutEntry(char* line, const char* name, size_t name_len, const char* ext, size_t ext_len,
                     bool is_dir, uint64_t size, EntryStamp when) {
  // Whole words, each byte past the name or extension made a blank: this
  // runs once for every entry of a listing.
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  static_assert(kNameWidth == 8 && kExtAt == kNameWidth + 1 && kExtWidth == 3 && kDirAt > kExtAt + 3);
  constexpr bool kLittle = std::endian::native == std::endian::little;
  uint64_t n;
  std::memcpy(&n, name, 8);
  const uint64_t keep_name = name_len >= 8 ? ~0ULL
                             : kLittle     ? (uint64_t{1} << (8 * name_len)) - 1
                                           : ~(~0ULL >> (8 * name_len));
  n = (n & keep_name) | (kBlanks & ~keep_name);
  uint32_t e;
  std::memcpy(&e, ext, 4);
  const size_t ext_bytes = std::min<size_t>(ext_len, 3);
  const uint32_t keep_ext = kLittle ? (uint32_t{1} << (8 * ext_bytes)) - 1 : ~(~0U >> (8 * ext_bytes));
  e = (e & keep_ext) | (static_cast<uint32_t>(kBlanks) & ~keep_ext);
  std::memcpy(line, &n, 8);
  std::memcpy(line + kNameWidth, &kBlanks, 8);
  std::memcpy(line + kSizeEnd - 7, &kBlanks, 8);
  std::memcpy(line + kExtAt, &e, 4);
  if (is_dir) {
    std::memcpy(line + kDirAt, kDirMark.data(), kDirMark.size());
  } else if (size <= 9999999999ULL) {
    line_parts::Digits(line + kSizeEnd, size);
  } else {
    // Nine digits and a unit keep the time colon in its column.
    static constexpr char kUnits[] = "KMGT";
    int unit = 0;
    uint64_t v = size >> 10;
    while (v > 999999999ULL && unit < 3) v >>= 10, ++unit;
    line[kSizeEnd - 1] = kUnits[unit];
    line_parts::Digits(line + kSizeEnd - 1, v);
  }
  std::memcpy(line + kDateAt, line_parts::kMonthDays[when.date & 0x1FF].data(), 6);
  std::memcpy(line + kDateAt + 6, &line_parts::kPairs[2 * static_cast<size_t>(when.date >> 9)], 2);
  std::memcpy(line + kDateAt + 8, line_parts::kMinutes[when.minute].data(), 8);
  std::memcpy(line + kEntryWidth, kEol.data(), kEol.size());
}

}  // namespace glimmon::dirlisting
