// Code page 437, the PC's character set, and its Unicode equivalents. The
// screen model holds code page 437 bytes; the terminal shows them as the
// Unicode characters below, and typed Unicode characters come back through
// the reverse lookup.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glimmon {

// The Unicode character a PC screen shows for each of the 256 bytes,
// including the graphic glyphs of the control range (1 is "☺", 127 is "⌂").
extern const std::array<char32_t, 256> kCp437ToUnicode;

inline char32_t Cp437ToUnicode(uint8_t byte) { return kCp437ToUnicode[byte]; }

// The byte that holds `code_point` itself, or none when code page 437 lacks
// it. A character that only looks like one of the page's (Greek beta and
// the sharp s, mu and the micro sign) has none: shown as the other, a name
// would pass for a different one. ASCII maps to itself; byte 0 is never the
// answer (it shows as a blank, and the blank is byte 32).
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// Code page 437 text to UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// Upper- and lower-case forms of a code page 437 byte, as the DOS country
// table for code page 437 gives them (accented letters without a capital
// form lose their accent). Other bytes come back unchanged.
unsigned char Cp437Upper(unsigned char c);
unsigned char Cp437Lower(unsigned char c);

}  // namespace glimmon
