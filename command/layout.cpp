#include "command/layout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace glimmon::command {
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
                 uint64_t size, const LocalTime& when) {
  // Built in place: this runs once for every file of a listing.
  char line[41];
  std::memset(line, ' ', 39);
  std::memcpy(line, name.data(), std::min<size_t>(name.size(), 8));
  std::memcpy(line + 9, ext.data(), std::min<size_t>(ext.size(), 3));
  if (is_dir) {
    std::memcpy(line + 13, "<DIR>", 5);
  } else if (size <= 9999999999ULL) {
    Digits(line + 22, size);
  } else {
    // Nine digits and a unit keep the time colon in its column.
    static constexpr char kUnits[] = "KMGT";
    int unit = 0;
    uint64_t v = size >> 10;
    while (v > 999999999ULL && unit < 3) v >>= 10, ++unit;
    line[21] = kUnits[unit];
    Digits(line + 21, v);
  }
  auto two = [&](int at, int v, char pad) {  // v is 0-99
    line[at] = v >= 10 ? kPairs[2 * static_cast<size_t>(v)] : pad;
    line[at + 1] = kPairs[2 * static_cast<size_t>(v) + 1];
  };
  two(23, when.month, '0');
  line[25] = '-';
  two(26, when.day, '0');
  line[28] = '-';
  two(29, ((when.year % 100) + 100) % 100, '0');
  two(33, when.hour % 12 == 0 ? 12 : when.hour % 12, ' ');
  line[35] = ':';
  two(36, when.minute, '0');
  line[38] = when.hour < 12 ? 'a' : 'p';
  line[39] = '\r';
  line[40] = '\n';
  out.append(line, sizeof line);
}

void AppendSummary(std::string& out, uint64_t files, ByteCount bytes) {
  AppendNumber(out, files, 9);
  out.append(" file(s) ");
  AppendNumber(out, bytes, 10);
  out.append(" bytes");
  out.append(kEol);
}

void AppendFree(std::string& out, uint64_t bytes) {
  // Nine count columns and the nine characters of " file(s) " make up these 18.
  out.append(18, ' ');
  AppendNumber(out, bytes, 10);
  out.append(" bytes free");
  out.append(kEol);
}

void AppendHeader(std::string& out, char drive, std::string_view path) {
  out.append(" Directory of ");
  out.push_back(drive);
  out.append(":\\");
  out.append(path);
  out.append(kEol);
}

}  // namespace glimmon::command
