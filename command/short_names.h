// 8.3 aliases of long names, unique within one directory, made only of
// upper-case DOS characters (so no alias can carry a mark of the listing).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace glimmon::command {

struct ShortName {
  char name[8];
  char ext[3];
  uint8_t name_len = 0;
  uint8_t ext_len = 0;
  std::string_view Name() const { return {name, name_len}; }
  std::string_view Ext() const { return {ext, ext_len}; }
};

// Reused directory after directory by one thread. Per directory: Begin, then
// TryExact for every name (in listing order), then BeginNumbered and
// Numbered for each name TryExact refused.
class ShortNames {
 public:
  void Begin(size_t names);
  void BeginNumbered(size_t names);
  // Gives back the memory of a wide directory.
  void Release();
  // The alias of a name that already is a valid 8.3 name (in any case),
  // when no earlier name of the directory took it.
  bool TryExact(std::string_view long_name, ShortName& out);
  // "BASE~N.EXT": the first free number for that base and extension.
  ShortName Numbered(std::string_view long_name);

 private:
  struct Key {  // name (8 bytes), extension (3) and the name's length
    uint64_t lo = 0;
    uint32_t hi = 0;
    bool operator==(const Key&) const = default;
  };
  struct Slot {
    uint64_t lo;
    uint32_t hi;
    uint32_t generation;  // the slot is in use for this directory when it matches
  };
  // Open addressing, at most three quarters full; starting a directory
  // costs nothing.
  class Table {
   public:
    void Begin(size_t n, bool with_values);
    void Release();
    // The key's slot; `fresh` when the key was not there before.
    size_t Find(const Key& k, bool& fresh);
    uint32_t& Value(size_t slot) { return values_[slot]; }

   private:
    void Grow();
    std::vector<Slot> slots_;
    std::vector<uint32_t> values_;
    uint32_t generation_ = 0;
    size_t used_ = 0;
  };
  static Key KeyOf(std::string_view name, std::string_view ext);
  Table taken_;    // every alias given out in the directory, with the number to try next
  Table counter_;  // the last number per base and extension
  std::vector<Key> visited_;  // taken names a search passed
};

}  // namespace glimmon::command
