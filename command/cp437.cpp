/*
 * Turns UTF-8 names into the code page 437 bytes of a listing line and changes the case of such
 * bytes. AppendCp437 copies printable ASCII directly and passes the rest through DecodeUtf8 and
 * then Cp437Byte; when either finds nothing usable, a single "?" is written.
 */
#include "command/cp437.h"

#include <algorithm>
#include <optional>

#include "platform/cp437.h"

namespace glimmon::command {
namespace {

bool Cont(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
  return c >= lo && c <= hi;
}

}  // namespace

unsigned char Cp437Byte(long cp) {
  // Zero means that no byte fits. The backslash gets it too, because a shown path uses that
  // character between its components.
  if (cp >= 0x20 && cp < 0x7F) return cp == '\\' ? 0 : static_cast<unsigned char>(cp);
  if (cp < 0xA0 || cp > 0x10FFFF) return 0;  // controls, DEL and the C1 range
  // Only the upper half: the glyphs that code page 437 shows for control
  // bytes must not bring those bytes into a listing line.
  std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(cp));
  return byte && *byte >= 0x80 ? *byte : 0;
}

// `pos` must be below `s.size()`. It moves on by at least one byte even on failure, which is what
// ends the loop in AppendCp437. A sequence cut off by the end of the text counts as invalid.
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
      // The byte that broke the sequence is left for the next call: E2 41 gives -1 and then "A".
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
  // Each output byte uses up at least one input byte, so the result never outgrows this.
  out.reserve(name.size());
  AppendCp437(out, name);
  return out;
}

// Several letters share one capital, so this cannot be undone: 0x83 becomes 'A', which Cp437Lower
// turns into 'a'.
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

// Reverses only the one-to-one pairs of Cp437Upper.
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
