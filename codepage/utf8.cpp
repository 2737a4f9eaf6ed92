/*
 * Converts between code points and UTF-8 by moving six bits at a time, with no table and no shared
 * state. Encoding takes the length from the size of the code point, decoding takes it from the
 * lead byte and checks each continuation before adding its bits.
 */
#include "codepage/utf8.h"

namespace glimmon {

// U+2550 (═) takes the three-byte branch: 0xE0|0x2, 0x80|0x15 and 0x80|0x10 give E2 95 90.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

Utf8Char DecodeUtf8(std::string_view s) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = at(0);
  if (b0 < 0x80) return {Utf8Char::kValid, b0, 1};
  size_t need;
  char32_t cp;
  // The second byte's range excludes overlong forms, surrogates and code
  // points past U+10FFFF, so that they are rejected at the first bad byte.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 could only begin overlong forms of ASCII, so the two-byte leads start at C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {Utf8Char::kInvalid, 0, 1};
  }
  size_t i = 1;
  for (; i <= need; ++i) {
    // Tested before the read, so `at` stays inside the text; E2 95 alone gives kIncomplete with
    // length 2.
    if (i == s.size()) return {Utf8Char::kIncomplete, 0, i};
    unsigned char c = at(i);
    bool ok = i == 1 ? c >= lo && c <= hi : c >= 0x80 && c <= 0xBF;
    if (!ok) return {Utf8Char::kInvalid, 0, i};  // the lead and the valid continuations
    cp = (cp << 6) | (c & 0x3F);
  }
  return {Utf8Char::kValid, cp, i};
}

}  // namespace glimmon
