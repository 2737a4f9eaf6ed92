#include "codepage/cp437.h"

#include <algorithm>

#include "codepage/utf8.h"

namespace glimmon {

// One entry per byte, eight to a line; the comment names the first byte of
// the line and anything a reader might not expect.
const std::array<char32_t, 256> kCp437ToUnicode = {
    // 0x00 shows as a blank on the PC; 0x01-0x1F are the glyphs the screen
    // draws for the control bytes, not the controls themselves.
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•',  // 0x00
    U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',  // 0x08: 0x0D is "♪"
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨',  // 0x10
    U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',  // 0x18
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'',  // 0x20: ASCII from here
    U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',   // 0x28
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',   // 0x30
    U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',   // 0x38
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',   // 0x40
    U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',   // 0x48
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',   // 0x50
    U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',  // 0x58
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g',   // 0x60
    U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',   // 0x68
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',   // 0x70
    U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',   // 0x78: 0x7F is the house
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',   // 0x80
    U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',   // 0x88
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù',   // 0x90
    U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',   // 0x98: 0x9E peseta sign
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º',   // 0xA0
    U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',   // 0xA8: 0xA9 reversed not
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖',   // 0xB0: shades, then box drawing
    U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',   // 0xB8
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟',   // 0xC0: the tree's └ ├ ─
    U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',   // 0xC8: 0xCD the frame's ═
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫',   // 0xD0
    U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',   // 0xD8: blocks from 0xDB
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',   // 0xE0: 0xE1 doubles as beta
    U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',   // 0xE8
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',   // 0xF0: 0xF4/0xF5 integral halves
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',  // 0xF8: 0xFF no-break space
};

namespace {

// The table sorted by code point, for the reverse lookup.
struct ReverseEntry {
  char32_t code_point;
  uint8_t byte;
};

std::array<ReverseEntry, 255> BuildReverse() {
  std::array<ReverseEntry, 255> entries{};
  for (int b = 1; b < 256; ++b)
    entries[b - 1] = {kCp437ToUnicode[b], static_cast<uint8_t>(b)};
  std::sort(entries.begin(), entries.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.code_point < b.code_point; });
  return entries;
}

}  // namespace

std::optional<uint8_t> UnicodeToCp437(char32_t code_point) {
  static const std::array<ReverseEntry, 255> reverse = BuildReverse();
  auto it = std::lower_bound(reverse.begin(), reverse.end(), code_point,
                             [](const ReverseEntry& e, char32_t c) { return e.code_point < c; });
  if (it != reverse.end() && it->code_point == code_point) return it->byte;
  return std::nullopt;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(ch)));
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

}  // namespace glimmon
