#include "command/short_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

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

// The next character of `name` at `pos` as an alias character.
unsigned char NextAliasChar(std::string_view name, size_t& pos, bool& exact) {
  unsigned char c = static_cast<unsigned char>(name[pos]);
  if (c < 0x80) {
    ++pos;
    if (kAscii[c]) return kAscii[c];
    exact = false;
    return '_';
  }
  return AliasChar(NextCodePoint(name, pos), exact);
}

}  // namespace

void ShortNames::Table::Begin(size_t n, bool with_values) {
  // Any size will do (the slot is found by multiplying, not masking), so a
  // wide directory's table is no more than a third larger than it needs.
  const size_t want = std::max<size_t>(64, 4 * (n + 1) / 3 + 1);
  if (slots_.size() < want || ++generation_ == 0) {
    slots_.assign(want, Slot{0, 0, 0});
    generation_ = 1;
  }
  if (with_values && values_.size() < slots_.size()) values_.resize(slots_.size());
  used_ = 0;
}

void ShortNames::Table::Release() {
  std::vector<Slot>().swap(slots_);
  std::vector<uint32_t>().swap(values_);
  generation_ = 0;
  used_ = 0;
}

void ShortNames::Table::Grow() {
  // More keys than announced: double and keep this directory's keys.
  std::vector<Slot> old_slots(std::max<size_t>(64, slots_.size() * 2), Slot{0, 0, 0});
  old_slots.swap(slots_);
  std::vector<uint32_t> old_values;
  old_values.swap(values_);
  if (!old_values.empty()) values_.resize(slots_.size());
  const uint32_t g = generation_;
  generation_ = 1;
  used_ = 0;
  for (size_t i = 0; i < old_slots.size(); ++i) {
    if (old_slots[i].generation != g) continue;
    bool fresh;
    size_t at = Find(Key{old_slots[i].lo, old_slots[i].hi}, fresh);
    if (!old_values.empty()) values_[at] = old_values[i];
  }
}

size_t ShortNames::Table::Find(const Key& k, bool& fresh) {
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
      if (!values_.empty()) values_[i] = 0;
      ++used_;
      fresh = true;
      return i;
    }
    if (s.lo == k.lo && s.hi == k.hi) {
      fresh = false;
      return i;
    }
  }
}

void ShortNames::Begin(size_t names) { taken_.Begin(names, true); }
// Numbered names often share a few bases: the counters start small and grow.
void ShortNames::BeginNumbered(size_t names) { counter_.Begin(std::min<size_t>(names, 1024), true); }

void ShortNames::Release() {
  taken_.Release();
  counter_.Release();
}

ShortNames::Key ShortNames::KeyOf(std::string_view name, std::string_view ext) {
  unsigned char buf[12] = {};
  std::memcpy(buf, name.data(), name.size());
  std::memcpy(buf + 8, ext.data(), ext.size());
  buf[11] = static_cast<unsigned char>(name.size());
  Key k;
  std::memcpy(&k.lo, buf, 8);
  std::memcpy(&k.hi, buf + 8, 4);
  return k;
}

bool ShortNames::TryExact(std::string_view long_name, ShortName& out) {
  if (long_name.empty() || long_name.front() == '.') return false;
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
    unsigned char c = NextAliasChar(long_name, pos, exact);
    if (in_ext) {
      if (out.ext_len == 3) return false;
      out.ext[out.ext_len++] = static_cast<char>(c);
    } else {
      if (out.name_len == 8) return false;
      out.name[out.name_len++] = static_cast<char>(c);
    }
  }
  if (!exact || (in_ext && out.ext_len == 0)) return false;
  bool fresh;
  taken_.Find(KeyOf(out.Name(), out.Ext()), fresh);
  return fresh;
}

ShortName ShortNames::Numbered(std::string_view long_name) {
  // The extension comes after the last dot that is not a leading one.
  size_t lead = long_name.find_first_not_of('.');
  size_t dot = long_name.rfind('.');
  if (lead == std::string_view::npos || dot < lead) dot = std::string_view::npos;
  std::string base, ext;
  for (size_t pos = lead == std::string_view::npos ? long_name.size() : lead;
       pos < long_name.size();) {
    bool in_ext = dot != std::string_view::npos && pos > dot;
    char c = long_name[pos];
    if (c == '.' || c == ' ') {
      ++pos;
      continue;
    }
    bool exact = true;
    unsigned char a = NextAliasChar(long_name, pos, exact);
    std::string& part = in_ext ? ext : base;
    if (part.size() < (in_ext ? 3u : 6u)) part.push_back(static_cast<char>(a));
  }
  bool fresh;
  const size_t counter = counter_.Find(KeyOf(base, ext), fresh);
  // Each alias given out remembers the next number to try after it. Two
  // bases that share the name at a number share every name above it (a
  // longer number keeps fewer characters of the base), so a run of taken
  // numbers is passed in one step, and the steps taken are shortened for the
  // next name: without that, base after base would try every number the
  // bases before it took.
  visited_.clear();
  uint32_t n = counter_.Value(counter) + 1;
  for (;;) {
    const std::string tail = "~" + std::to_string(n);
    std::string name = base.substr(0, 8 - std::min<size_t>(tail.size(), 8)) + tail;
    name.resize(std::min<size_t>(name.size(), 8));
    const Key key = KeyOf(name, ext);
    const size_t slot = taken_.Find(key, fresh);
    if (!fresh) {
      visited_.push_back(key);
      uint32_t next = taken_.Value(slot);  // 0 for a name taken as it was
      n = next > n ? next : n + 1;
      continue;
    }
    taken_.Value(slot) = n + 1;
    for (const Key& k : visited_) taken_.Value(taken_.Find(k, fresh)) = n + 1;  // the table may have grown
    counter_.Value(counter) = n;
    ShortName out;
    out.name_len = static_cast<uint8_t>(name.size());
    std::memcpy(out.name, name.data(), name.size());
    out.ext_len = static_cast<uint8_t>(ext.size());
    std::memcpy(out.ext, ext.data(), ext.size());
    return out;
  }
}

}  // namespace glimmon::command
