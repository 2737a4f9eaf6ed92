// The characters of 8.3 aliases: what each character of a long name
// becomes in one. Shared by the check of a name that is its own alias and
// the making of a numbered one, both on every entry's path, so all of it is
// inline.
#pragma once
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "codepage/cp437.h"
#include "command/listing_names.h"

namespace glimmon::command::alias_chars {

// Characters an alias may hold after upper-casing.
inline bool Allowed(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (std::strchr("!#$%&'()-@^_`{}~", c) && c != 0) return true;
  switch (c) {
    case 0x80: case 0x8E: case 0x8F: case 0x90: case 0x92: case 0x99: case 0x9A: case 0xA5:
      return true;
    default:
      return false;
  }
}

// One character of a long name as an alias character. `exact` turns false
// when the alias loses something beyond the case of a letter.
inline unsigned char AliasChar(long cp, bool& exact) {
  unsigned char b = cp < 0 ? 0 : Cp437Byte(cp);
  unsigned char up = Cp437Upper(b);
  if (b == 0 || !Allowed(up)) {
    exact = false;
    return '_';
  }
  if (b >= 0x80 && up < 0x80) exact = false;  // an accent was dropped
  return up;
}

// The alias character of each ASCII byte, 0 where it has none.
inline const std::array<unsigned char, 128> kAscii = [] {
  std::array<unsigned char, 128> t{};
  for (int c = 0x20; c < 0x7F; ++c) {
    unsigned char up = Cp437Upper(static_cast<unsigned char>(c));
    if (Allowed(up)) t[c] = up;
  }
  return t;
}();

// For a numbered alias: each ASCII byte's alias character, "_" where it
// has none, and 0 for the dots and blanks it leaves out.
inline const std::array<unsigned char, 128> kNumbered = [] {
  std::array<unsigned char, 128> t{};
  for (int c = 0; c < 128; ++c) t[c] = c == '.' || c == ' ' ? 0 : kAscii[c] ? kAscii[c] : '_';
  return t;
}();

// What AliasChar made of each code point from U+0080 to kWideEnd met so
// far (0: none yet): a byte of the code page's upper half when the alias
// keeps the letter as it is, else what stands for it ("_", or a letter
// without its accent). Filled as names need it, since most listings meet
// only a few of them; threads that race to fill a slot store the same.
inline constexpr unsigned kWideEnd = 0x2600;
inline std::atomic<unsigned char> g_wide[kWideEnd - 0x80];

// The next character of `name` at `pos` as an alias character.
inline unsigned char NextAliasChar(std::string_view name, size_t& pos, bool& exact) {
  unsigned char c = static_cast<unsigned char>(name[pos]);
  if (c < 0x80) {
    ++pos;
    if (kAscii[c]) return kAscii[c];
    exact = false;
    return '_';
  }
  // Two or three bytes below U+2600, where nearly all of the code page's
  // letters are, are decoded here and looked up; what else there is, an
  // invalid sequence included, takes the long way.
  const auto next = [&](size_t i) {
    return pos + i < name.size() ? static_cast<unsigned char>(name[pos + i]) ^ 0x80u : 0x100u;
  };
  unsigned cp = 0;
  size_t len = 0;
  if (c >= 0xC2 && c <= 0xDF && next(1) < 0x40) {
    cp = (c & 0x1Fu) << 6 | next(1);
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF && next(1) < 0x40 && next(2) < 0x40) {
    cp = (c & 0x0Fu) << 12 | next(1) << 6 | next(2);
    len = 3;
  }
  if (cp < 0x80 || cp >= kWideEnd || (len == 3 && cp < 0x800)) return AliasChar(NextCodePoint(name, pos), exact);
  pos += len;
  std::atomic<unsigned char>& slot = g_wide[cp - 0x80];
  unsigned char a = slot.load(std::memory_order_relaxed);
  if (!a) {
    bool kept = true;  // as the slot tells from now on
    a = AliasChar(static_cast<long>(cp), kept);
    slot.store(a, std::memory_order_relaxed);
  }
  if (a < 0x80) exact = false;
  return a;
}

// The first n bytes (n < 8) of a word as memcpy loads it.
inline constexpr uint64_t First(size_t n) {
  return std::endian::native == std::endian::little ? (uint64_t{1} << (8 * n)) - 1 : ~(~uint64_t{0} >> (8 * n));
}

}  // namespace glimmon::command::alias_chars
