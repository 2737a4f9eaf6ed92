#include "command/layout.h"

namespace glimmon::command {
namespace {

// Digits of `value` into the end of buf; returns where they start.
char* Digits(char* end, uint64_t value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  return end;
}

void AppendTwo(std::string& out, int v, char pad) {
  out.push_back(v >= 10 ? static_cast<char>('0' + v / 10) : pad);
  out.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

void AppendNumber(std::string& out, uint64_t value, size_t width) {
  char buf[24];
  char* end = buf + sizeof buf;
  char* start = Digits(end, value);
  size_t len = static_cast<size_t>(end - start);
  if (len < width) out.append(width - len, ' ');
  out.append(start, len);
}

void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, const LocalTime& when) {
  out.append(name.substr(0, 8));
  out.append(9 - std::min<size_t>(name.size(), 8), ' ');
  out.append(ext.substr(0, 3));
  out.append(3 - std::min<size_t>(ext.size(), 3), ' ');
  if (is_dir) {
    out.append(" <DIR>    ");
  } else if (size <= 9999999999ULL) {
    AppendNumber(out, size, 10);
  } else {
    // Nine digits and a unit keep the time colon in its column.
    static constexpr char kUnits[] = "KMGT";
    int unit = 0;
    uint64_t v = size >> 10;
    while (v > 999999999ULL && unit < 3) v >>= 10, ++unit;
    AppendNumber(out, v, 9);
    out.push_back(kUnits[unit]);
  }
  out.push_back(' ');
  AppendTwo(out, when.month, '0');
  out.push_back('-');
  AppendTwo(out, when.day, '0');
  out.push_back('-');
  AppendTwo(out, ((when.year % 100) + 100) % 100, '0');
  out.append("  ");
  int h12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
  AppendTwo(out, h12, ' ');
  out.push_back(':');
  AppendTwo(out, when.minute, '0');
  out.push_back(when.hour < 12 ? 'a' : 'p');
  out.append(kEol);
}

void AppendSummary(std::string& out, uint64_t files, uint64_t bytes) {
  AppendNumber(out, files, 9);
  out.append(" file(s) ");
  AppendNumber(out, bytes, 10);
  out.append(" bytes");
  out.append(kEol);
}

void AppendFree(std::string& out, uint64_t bytes) {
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
