#include "command/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace glimmon::command {
namespace {

// The characters of bytes 128 to 255.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

using Pair = std::pair<char32_t, unsigned char>;

const std::array<Pair, 128>& Reverse() {
  static const std::array<Pair, 128> table = [] {
    std::array<Pair, 128> t{};
    for (int i = 0; i < 128; ++i) t[i] = {kHigh[i], static_cast<unsigned char>(128 + i)};
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

bool Cont(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
  return c >= lo && c <= hi;
}

}  // namespace

unsigned char Cp437Byte(long cp) {
  if (cp >= 0x20 && cp < 0x7F) return cp == '\\' ? 0 : static_cast<unsigned char>(cp);
  if (cp < 0xA0) return 0;  // controls, DEL and the C1 range
  const auto& t = Reverse();
  auto it = std::lower_bound(t.begin(), t.end(), Pair{static_cast<char32_t>(cp), 0});
  return (it != t.end() && it->first == static_cast<char32_t>(cp)) ? it->second : 0;
}

long DecodeUtf8(std::string_view s, size_t& pos) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = at(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int need;
  long cp;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++pos;
    return -1;
  }
  size_t i = pos + 1;
  for (int k = 0; k < need; ++k, ++i) {
    bool ok = i < s.size() && (k == 0 ? Cont(at(i), lo, hi) : Cont(at(i)));
    if (!ok) {
      pos = i;  // the lead byte and the valid continuations so far
      return -1;
    }
    cp = (cp << 6) | (at(i) & 0x3F);
  }
  pos = i;
  return cp;
}

void AppendCp437(std::string& out, std::string_view name) {
  size_t pos = 0;
  while (pos < name.size()) {
    unsigned char c = static_cast<unsigned char>(name[pos]);
    if (c >= 0x20 && c < 0x7F) {  // the common case first
      out.push_back(c == '\\' ? '?' : static_cast<char>(c));
      ++pos;
      continue;
    }
    long cp = DecodeUtf8(name, pos);
    unsigned char b = cp < 0 ? 0 : Cp437Byte(cp);
    out.push_back(b ? static_cast<char>(b) : '?');
  }
}

std::string ToCp437(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  AppendCp437(out, name);
  return out;
}

unsigned char Cp437Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  switch (c) {
    case 0x87: return 0x80;  // ç
    case 0x81: return 0x9A;  // ü
    case 0x82: return 0x90;  // é
    case 0x84: return 0x8E;  // ä
    case 0x86: return 0x8F;  // å
    case 0x91: return 0x92;  // æ
    case 0x94: return 0x99;  // ö
    case 0xA4: return 0xA5;  // ñ
    case 0x83: case 0x85: case 0xA0: return 'A';
    case 0x88: case 0x89: case 0x8A: return 'E';
    case 0x8B: case 0x8C: case 0x8D: case 0xA1: return 'I';
    case 0x93: case 0x95: case 0xA2: return 'O';
    case 0x96: case 0x97: case 0xA3: return 'U';
    case 0x98: return 'Y';
    default: return c;
  }
}

unsigned char Cp437Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  switch (c) {
    case 0x80: return 0x87;
    case 0x9A: return 0x81;
    case 0x90: return 0x82;
    case 0x8E: return 0x84;
    case 0x8F: return 0x86;
    case 0x92: return 0x91;
    case 0x99: return 0x94;
    case 0xA5: return 0xA4;
    default: return c;
  }
}

}  // namespace glimmon::command
