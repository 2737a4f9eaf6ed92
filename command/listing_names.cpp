#include "command/listing_names.h"

#include <array>
#include <cstdint>
#include <optional>

#include "codepage/cp437.h"
#include "codepage/utf8.h"

namespace glimmon::command {

namespace {

// The upper half's bytes by code point, from U+00A0 on, where nearly all of
// them are: a name's letters are looked up at once, not searched for.
constexpr char32_t kFirst = 0xA0, kEnd = 0x2600;
struct UpperHalf {
  std::array<uint8_t, kEnd - kFirst> bytes{};
  bool beyond = false;  // some lie past the table
  UpperHalf() {
    for (int b = 0x80; b < 0x100; ++b) {
      const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
      if (UnicodeToCp437(cp) != b) continue;  // the byte the search gives wins
      if (cp >= kFirst && cp < kEnd)
        bytes[cp - kFirst] = static_cast<uint8_t>(b);
      else
        beyond = true;
    }
  }
};

}  // namespace

unsigned char Cp437Byte(long cp) {
  if (cp >= 0x20 && cp < 0x7F) return cp == '\\' ? 0 : static_cast<unsigned char>(cp);
  if (cp < 0xA0 || cp > 0x10FFFF) return 0;  // controls, DEL and the C1 range
  // Only the upper half: the glyphs that code page 437 shows for control
  // bytes must not bring those bytes into a listing line.
  static const UpperHalf upper;
  if (cp < kEnd) return upper.bytes[static_cast<size_t>(cp - kFirst)];
  if (!upper.beyond) return 0;
  std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(cp));
  return byte && *byte >= 0x80 ? *byte : 0;
}

long NextCodePoint(std::string_view text, size_t& pos) {
  Utf8Char c = DecodeUtf8(text.substr(pos));
  pos += c.length;
  return c.status == Utf8Char::kValid ? static_cast<long>(c.code_point) : -1;
}

void AppendCp437(std::string& out, std::string_view name) {
  size_t pos = 0;
  while (pos < name.size()) {
    // Runs of printable ASCII, the common case, are appended whole.
    size_t end = pos;
    for (unsigned char c; end < name.size() && (c = static_cast<unsigned char>(name[end])) >= 0x20 && c < 0x7F &&
                          c != '\\';)
      ++end;
    out.append(name.data() + pos, end - pos);
    if ((pos = end) == name.size()) break;
    if (name[pos] == '\\') {
      out.push_back('?');
      ++pos;
      continue;
    }
    long cp = NextCodePoint(name, pos);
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

std::string PathToCp437(std::string_view path) {
  std::string out;
  for (size_t start = 0;;) {
    size_t end = path.find('\\', start);
    AppendCp437(out, path.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return out;
    out.push_back('\\');
    start = end + 1;
  }
}

}  // namespace glimmon::command
