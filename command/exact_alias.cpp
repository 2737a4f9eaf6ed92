// The check of a name that is its own 8.3 alias: for ASCII names on all
// sixteen bytes at once where the processor allows it, else one character
// at a time.
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "command/alias_chars.h"
#include "command/short_names.h"

namespace glimmon::command {

using namespace alias_chars;

namespace {

#if defined(__SSE2__)
enum class Quick { kNo, kYes, kUnsure };

// All sixteen bytes at `name` at once: a name of ASCII characters is
// decided here, in a few steps and nearly without a branch; one with any
// other byte is left to the full pass (kUnsure).
Quick QuickExact(const char* name, ShortName& out) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
  const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
  const auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  // Only bytes below 0x80 get here, so the signed comparisons order them as
  // the unsigned ones would.
  const auto in = [&](char lo, char hi) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                         _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(hi + 1)), v));
  };
  const unsigned ends = mask(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
  const unsigned before = ((ends & (0u - ends)) - 1) & 0xFFFF;  // the bytes before the end
  if (mask(v) & before) return Quick::kUnsure;
  if (!ends) return Quick::kNo;  // sixteen characters or more
  const auto len = static_cast<unsigned>(__builtin_ctz(ends));
  // What no alias holds: controls and blanks, '"', "*+,", "/", ":;<=>?",
  // "[\]", "|" and DEL. A dot is counted apart.
  const __m128i bad = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi8(_mm_set1_epi8(0x21), v), is('"')),
                   _mm_or_si128(in('*', ','), is('/'))),
      _mm_or_si128(_mm_or_si128(in(':', '?'), in('[', ']')), _mm_or_si128(is('|'), is(0x7F))));
  if (mask(bad) & before) return Quick::kNo;
  const unsigned dots = mask(is('.')) & before;
  size_t name_len = len, ext_len = 0, ext_at = 0;
  if (dots) {
    if (dots & (dots - 1)) return Quick::kNo;  // a second dot
    name_len = static_cast<size_t>(__builtin_ctz(dots));
    ext_at = name_len + 1;
    ext_len = len - ext_at;
    if (name_len == 0 || ext_len == 0 || ext_len > 3) return Quick::kNo;
  }
  if (name_len > 8) return Quick::kNo;
  char up[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(up), _mm_sub_epi8(v, _mm_and_si128(in('a', 'z'), _mm_set1_epi8(0x20))));
  out = ShortName{};
  uint64_t word;
  std::memcpy(&word, up, 8);
  if (name_len < 8) word &= First(name_len);
  std::memcpy(out.name, &word, 8);
  uint32_t ext;
  std::memcpy(&ext, up + ext_at, 4);  // ext_at is at most 9
  ext &= static_cast<uint32_t>(First(ext_len));
  std::memcpy(out.ext, &ext, 3);
  out.name_len = static_cast<uint8_t>(name_len);
  out.ext_len = static_cast<uint8_t>(ext_len);
  return Quick::kYes;
}
#endif

}  // namespace

bool ShortNames::ExactForm(const char* name, ShortName& out) {
#if defined(__SSE2__)
  if (const Quick q = QuickExact(name, out); q != Quick::kUnsure) return q == Quick::kYes;
#endif
  return FullExact(name, out);
}

bool ShortNames::ExactForm(std::string_view name, ShortName& out) {
  // Room of its own for a name with fewer than sixteen bytes to be read.
  if (name.size() >= kReadable - 1) return ExactForm(name.data(), out);
  char room[kReadable] = {};
  std::memcpy(room, name.data(), name.size());
  return ExactForm(room, out);
}

bool ShortNames::FullExact(const char* name, ShortName& out) {
  if (name[0] == 0 || name[0] == '.') return false;
  const std::string_view long_name(name);
  out = ShortName{};
  bool exact = true, in_ext = false;
  size_t pos = 0;
  while (pos < long_name.size() && exact) {
    if (long_name[pos] == '.') {
      if (in_ext || out.name_len == 0) return false;
      in_ext = true;
      ++pos;
      continue;
    }
    unsigned char c;
    if (const auto b = static_cast<unsigned char>(long_name[pos]); b < 0x80) {
      if (!(c = kAscii[b])) return false;
      ++pos;
    } else {
      c = NextAliasChar(long_name, pos, exact);
    }
    if (in_ext) {
      if (out.ext_len == 3) return false;
      out.ext[out.ext_len++] = static_cast<char>(c);
    } else {
      if (out.name_len == 8) return false;
      out.name[out.name_len++] = static_cast<char>(c);
    }
  }
  return exact && !(in_ext && out.ext_len == 0);
}

}  // namespace glimmon::command
