#include "command/short_names.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>

#include "command/alias_chars.h"

namespace glimmon::command {

using namespace alias_chars;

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
