#include "command/short_names.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codepage/cp437.h"
#include "command/listing_names.h"

namespace glimmon::command {
namespace {

// Characters an alias may hold after upper-casing.
bool Allowed(unsigned char c) {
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
unsigned char AliasChar(long cp, bool& exact) {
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
const std::array<unsigned char, 128> kAscii = [] {
  std::array<unsigned char, 128> t{};
  for (int c = 0x20; c < 0x7F; ++c) {
    unsigned char up = Cp437Upper(static_cast<unsigned char>(c));
    if (Allowed(up)) t[c] = up;
  }
  return t;
}();

// For a numbered alias: each ASCII byte's alias character, "_" where it
// has none, and 0 for the dots and blanks it leaves out.
const std::array<unsigned char, 128> kNumbered = [] {
  std::array<unsigned char, 128> t{};
  for (int c = 0; c < 128; ++c) t[c] = c == '.' || c == ' ' ? 0 : kAscii[c] ? kAscii[c] : '_';
  return t;
}();

// What AliasChar made of each code point from U+0080 to kWideEnd met so
// far (0: none yet): a byte of the code page's upper half when the alias
// keeps the letter as it is, else what stands for it ("_", or a letter
// without its accent). Filled as names need it, since most listings meet
// only a few of them; threads that race to fill a slot store the same.
constexpr unsigned kWideEnd = 0x2600;
std::atomic<unsigned char> g_wide[kWideEnd - 0x80];

// The next character of `name` at `pos` as an alias character.
unsigned char NextAliasChar(std::string_view name, size_t& pos, bool& exact) {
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

}  // namespace

template <typename Value>
void ShortNames::Table<Value>::Begin(size_t n) {
  // Sized for a small directory at once; a wide one grows the table only as
  // far as its keys need (most of its names share a few).
  const size_t want = std::max<size_t>(64, 4 * (std::min<size_t>(n, 1024) + 1) / 3 + 1);
  if (slots_.size() < want || ++generation_ == 0) {
    slots_.assign(want, Slot{0, 0, 0});
    values_.assign(want, Value{});
    generation_ = 1;
  }
  used_ = 0;
}

template <typename Value>
void ShortNames::Table<Value>::Release() {
  std::vector<Slot>().swap(slots_);
  std::vector<Value>().swap(values_);
  generation_ = 0;
  used_ = 0;
}

template <typename Value>
void ShortNames::Table<Value>::Grow() {
  // More keys than announced: double and keep this directory's keys.
  std::vector<Slot> old_slots(std::max<size_t>(64, slots_.size() * 2), Slot{0, 0, 0});
  old_slots.swap(slots_);
  std::vector<Value> old_values(slots_.size());
  old_values.swap(values_);
  const uint32_t g = generation_;
  generation_ = 1;
  used_ = 0;
  for (size_t i = 0; i < old_slots.size(); ++i) {
    if (old_slots[i].generation != g) continue;
    bool fresh;
    Find(Key{old_slots[i].lo, old_slots[i].hi}, fresh) = old_values[i];
  }
}

template <typename Value>
Value& ShortNames::Table<Value>::Find(const Key& k, bool& fresh) {
  if (4 * (used_ + 1) > 3 * slots_.size()) Grow();
  // Aliases differ in a few bytes only ("FI~10000", "FI~10001"): every bit
  // of the key must reach the slot number, or linear probing makes runs.
  uint64_t h = k.lo ^ (static_cast<uint64_t>(k.hi) * 0x9E3779B97F4A7C15ULL);
  h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDULL;
  h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  const size_t size = slots_.size();
  for (size_t i = static_cast<size_t>((static_cast<unsigned __int128>(h) * size) >> 64);;
       i = i + 1 == size ? 0 : i + 1) {
    Slot& s = slots_[i];
    if (s.generation != generation_) {
      s = Slot{k.lo, k.hi, generation_};
      values_[i] = Value{};
      ++used_;
      fresh = true;
      return values_[i];
    }
    if (s.lo == k.lo && s.hi == k.hi) {
      fresh = false;
      return values_[i];
    }
  }
}

void ShortNames::Begin(size_t names, bool folded_order) {
  folded_ = folded_order;
  any_plain_ = false;
  exact_.Begin(folded_order ? 0 : names);
  groups_.Begin(0);
  runs_.clear();
}
void ShortNames::BeginNumbered(size_t) {}

void ShortNames::Release() {
  exact_.Release();
  groups_.Release();
  std::vector<std::map<uint32_t, uint32_t>>().swap(runs_);
}

namespace {

// The first n bytes (n < 8) of a word as memcpy loads it.
constexpr uint64_t First(size_t n) {
  return std::endian::native == std::endian::little ? (uint64_t{1} << (8 * n)) - 1 : ~(~uint64_t{0} >> (8 * n));
}

}  // namespace

ShortNames::Key ShortNames::KeyOf(const char* name, size_t name_len, const char* ext, size_t ext_len) {
  // Whole words with what lies past the lengths cleared: a copy of a few
  // bytes would cost a call.
  Key k;
  std::memcpy(&k.lo, name, 8);
  if (name_len < 8) k.lo &= First(name_len);
  uint32_t e;
  std::memcpy(&e, ext, 4);
  const unsigned char rest[4] = {0, 0, 0, static_cast<unsigned char>(name_len)};
  std::memcpy(&k.hi, rest, 4);
  k.hi |= e & static_cast<uint32_t>(std::endian::native == std::endian::little ? First(ext_len) : First(ext_len) >> 32);
  return k;
}

uint32_t ShortNames::TakenUpTo(const Group& g, uint32_t n) const {
  if (!g.runs) return g.hi && g.lo <= n && n <= g.hi ? g.hi : 0;
  const auto& runs = runs_[g.runs - 1];
  auto at = runs.upper_bound(n);
  if (at == runs.begin()) return 0;
  --at;
  return n <= at->second ? at->second : 0;
}

void ShortNames::Take(Group& g, uint32_t n) {
  if (!g.runs) {
    if (!g.hi) {
      g.lo = g.hi = n;
      return;
    }
    if (n == g.hi + 1) {
      g.hi = n;
      return;
    }
    if (n + 1 == g.lo) {
      g.lo = n;
      return;
    }
    runs_.emplace_back();
    runs_.back().emplace(g.lo, g.hi);
    g.runs = static_cast<uint32_t>(runs_.size());
  }
  auto& runs = runs_[g.runs - 1];
  auto next = runs.upper_bound(n);
  if (next != runs.begin()) {
    auto before = std::prev(next);
    if (before->second + 1 == n) {
      before->second = n;
      if (next != runs.end() && next->first == n + 1) {
        before->second = next->second;
        runs.erase(next);
      }
      return;
    }
  }
  uint32_t last = n;
  if (next != runs.end() && next->first == n + 1) {
    last = next->second;
    runs.erase(next);
  }
  runs.emplace(n, last);
}

namespace {

// "P~N" with N a number as numbering writes it (no leading zero): where
// the "~" is, else npos.
size_t NumberedForm(std::string_view name, uint32_t& n) {
  size_t tilde = name.rfind('~');
  if (tilde == std::string_view::npos || tilde + 1 == name.size() || name[tilde + 1] == '0')
    return std::string_view::npos;
  n = 0;
  for (size_t i = tilde + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return std::string_view::npos;
    n = n * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  return tilde;
}

}  // namespace

bool ShortNames::TakeExact(const ShortName& alias) {
  // ExactForm leaves the bytes past the name and extension zero: the name
  // is one word, and one without a "~" (nearly all) is its key at once.
  uint64_t name;
  std::memcpy(&name, alias.name, sizeof name);
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  if (const uint64_t tildes = name ^ (kOnes * '~'); ((tildes - kOnes) & ~tildes & kHigh) == 0) {
    const unsigned char rest[4] = {static_cast<unsigned char>(alias.ext[0]), static_cast<unsigned char>(alias.ext[1]),
                                   static_cast<unsigned char>(alias.ext[2]), alias.name_len};
    Key k;
    k.lo = name;
    std::memcpy(&k.hi, rest, sizeof rest);
    if (folded_ && ((name | k.hi) & kHigh) == 0) {  // the length's byte is below 0x80 too
      if (any_plain_ && k == last_plain_) return false;
      any_plain_ = true;
      last_plain_ = k;
      return true;
    }
  }
  return TakeInTables(alias);
}

bool ShortNames::TakeInTables(const ShortName& alias) {
  bool fresh;
  uint32_t n;
  size_t tilde = NumberedForm(alias.Name(), n);  // npos for a name without a "~" too
  if (tilde == std::string_view::npos) {
    exact_.Find(KeyOf(alias.name, alias.name_len, alias.ext, alias.ext_len), fresh);
    return fresh;
  }
  Group& g = groups_.Find(KeyOf(alias.name, tilde, alias.ext, alias.ext_len), fresh);
  if (TakenUpTo(g, n)) return false;
  Take(g, n);
  return true;
}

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

ShortName ShortNames::Numbered(std::string_view long_name) {
  // The extension comes after the last dot that is not a leading one.
  size_t lead = long_name.find_first_not_of('.');
  size_t dot = long_name.rfind('.');
  if (lead == std::string_view::npos || dot < lead) dot = std::string_view::npos;
  // In fixed buffers: this runs for every name that is not its own alias.
  // Only the first six characters of the base and three of the extension
  // are kept: the rest of each part is passed over undecoded.
  char base[8] = {}, ext[4] = {};
  size_t base_len = 0, ext_len = 0;
  for (size_t pos = lead == std::string_view::npos ? long_name.size() : lead; pos < long_name.size();) {
    const bool in_ext = pos > dot;  // never when there is no extension (npos)
    if (in_ext ? ext_len == 3 : base_len == 6) {
      if (in_ext || dot == std::string_view::npos) break;
      pos = dot + 1;
      continue;
    }
    unsigned char a;
    if (const auto b = static_cast<unsigned char>(long_name[pos]); b < 0x80) {  // as NextAliasChar, without the call
      ++pos;
      if (!(a = kNumbered[b])) continue;  // a dot or a blank
    } else {
      size_t at = pos;  // apart, so that `pos` may stay in a register
      bool exact = true;
      a = NextAliasChar(long_name, at, exact);
      pos = at;
    }
    if (in_ext)
      ext[ext_len++] = static_cast<char>(a);
    else
      base[base_len++] = static_cast<char>(a);
  }
  bool fresh;
  // The base's group is usually also the group of its first numbers
  // ("BASE~1"): it is looked up again only when the table has grown since.
  const Key base_key = KeyOf(base, base_len, ext, ext_len);
  Group* base_group = &groups_.Find(base_key, fresh);
  size_t base_room = groups_.Room();
  uint32_t n = base_group->counter + 1;
  for (;;) {
    char tail[12] = {'~'};
    size_t tail_len = 1 + static_cast<size_t>(std::to_chars(tail + 1, tail + sizeof tail, n).ptr - (tail + 1));
    // The base cut to leave room for the tail, and the whole cut to eight.
    const size_t keep = std::min(base_len, 8 - std::min<size_t>(tail_len, 8));
    const size_t name_len = std::min<size_t>(keep + tail_len, 8);
    char whole[8 + sizeof tail];
    std::memcpy(whole, base, 8);
    std::memcpy(whole + keep, tail, sizeof tail);
    ShortName out;
    uint64_t word;
    std::memcpy(&word, whole, 8);
    if (name_len < 8) word &= First(name_len);
    std::memcpy(out.name, &word, 8);
    const std::string_view name(out.name, name_len);
    // The name is P~N; a number too long for eight characters is cut, and
    // then the name is that of a shorter number.
    uint32_t shown = n;
    const size_t tilde = tail_len > 8 ? NumberedForm(name, shown) : name_len - tail_len;
    const Key key = KeyOf(out.name, tilde, ext, ext_len);
    Group& g = key == base_key && groups_.Room() == base_room ? *base_group : groups_.Find(key, fresh);
    // A run of taken numbers is passed in one step: for one P every one of
    // them would make a name of this base that is taken.
    if (uint32_t last = TakenUpTo(g, shown)) {
      n = shown == n ? last + 1 : n + 1;
      continue;
    }
    Take(g, shown);
    if (groups_.Room() != base_room) {
      base_group = &groups_.Find(base_key, fresh);
      base_room = groups_.Room();
    }
    base_group->counter = n;
    out.name_len = static_cast<uint8_t>(name_len);
    out.ext_len = static_cast<uint8_t>(ext_len);
    std::memcpy(out.ext, ext, 3);
    return out;
  }
}

}  // namespace glimmon::command
