#include "codepage/cp437.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace glimmon {
namespace {

TEST(Cp437, EveryByteButNulComesBackFromItsUnicodeCharacter) {
  for (int b = 1; b < 256; ++b) {
    auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(UnicodeToCp437(U' '), 32) << "the blank is byte 32, not byte 0";
}

TEST(Cp437, TableIsAPermutationOfDistinctCharacters) {
  // Byte 0 is left out because it shows as a blank, the same character as byte 32; the other 255
  // must all differ for the way back to be unique.
  std::set<char32_t> seen(kCp437ToUnicode.begin() + 1, kCp437ToUnicode.end());
  EXPECT_EQ(seen.size(), 255u);
  for (char32_t c : kCp437ToUnicode) EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << static_cast<uint32_t>(c);
}

// The upper half as the C library's own IBM437 converter knows it (it maps
// the lower control range to controls, so only 128-255 are comparable).
TEST(Cp437, UpperHalfAgreesWithTheSystemConverter) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter";
  for (int b = 128; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* in_p = in;
    char* out_p = out;
    size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<size_t>(-1)) << b;
    // iconv moves out_p past what it wrote, so the range from out to out_p is exactly this
    // character's UTF-8.
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(b))), std::string(out, out_p)) << b;
  }
  iconv_close(cd);
}

TEST(Cp437, NamedGlyphsAndMisses) {
  struct {
    uint8_t byte;
    const char* utf8;
  } const glyphs[] = {{1, "☺"}, {13, "♪"}, {127, "⌂"}, {179, "│"}, {192, "└"}, {195, "├"},
                      {196, "─"}, {205, "═"}, {130, "é"}, {0, " "}, {255, "\u00A0"}};
  for (const auto& g : glyphs) EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(g.byte))), g.utf8);
  EXPECT_FALSE(UnicodeToCp437(U'€').has_value());
  EXPECT_FALSE(UnicodeToCp437(0x1F600).has_value());
}

// Only the character itself maps to its byte; one that merely looks like it
// has none, so that two different names never come out the same.
TEST(Cp437, LookAlikesAreNotTheCharacterTheyResemble) {
  struct {
    char32_t code_point;
    int byte;  // -1: none
  } const cases[] = {
      {U'\u00DF', 0xE1}, {U'\u03B2', -1},  // sharp s; Greek beta
      {U'\u00B5', 0xE6}, {U'\u03BC', -1},  // micro sign; Greek mu
      {U'\u03A3', 0xE4}, {U'\u2211', -1},  // capital sigma; n-ary summation
      {U'\u03A9', 0xEA}, {U'\u2126', -1},  // capital omega; ohm sign
      {U'\u2219', 0xF9}, {U'\u00B7', 0xFA}, {U'\u22C5', -1},  // bullet operator, middle dot; dot operator
  };
  for (const auto& c : cases) {
    auto byte = UnicodeToCp437(c.code_point);
    EXPECT_EQ(byte ? int{*byte} : -1, c.byte) << std::hex << static_cast<uint32_t>(c.code_point);
  }
}

}  // namespace
}  // namespace glimmon
