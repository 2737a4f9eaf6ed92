// 8.3 aliases of long names, unique within one directory, made only of
// upper-case DOS characters (so no alias can carry a mark of the listing).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace glimmon::command {

struct ShortName {
  // Zeros past the name and extension: their bytes are copied as words.
  char name[8] = {};
  char ext[3] = {};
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
  // `folded_order`: the names come in an order that keeps together those
  // that differ only in the case of ASCII letters (as DIR /O:N's does).
  void Begin(size_t names, bool folded_order = false);
  void BeginNumbered(size_t names);
  // Gives back the memory of a wide directory.
  void Release();
  // Bytes that may be read at a name handed over as a pointer: its NUL and
  // whatever follows it up to there. Most names are then checked in a few
  // steps on all these bytes at once, before their length is known.
  static constexpr size_t kReadable = 16;
  // The alias of a name that already is a valid 8.3 name (in any case),
  // when no earlier name of the directory took it.
  bool TryExact(const char* long_name, ShortName& out) { return ExactForm(long_name, out) && TakeExact(out); }
  // That alias without taking it: false when the name is no valid 8.3 name.
  static bool ExactForm(const char* long_name, ShortName& out);
  // The same for a name with nothing to be read after its NUL.
  bool TryExact(std::string_view long_name, ShortName& out) { return ExactForm(long_name, out) && TakeExact(out); }
  static bool ExactForm(std::string_view long_name, ShortName& out);
  // "BASE~N.EXT": the first free number for that base and extension.
  ShortName Numbered(std::string_view long_name);

 private:
  struct Key {  // name (8 bytes), extension (3) and the name's length
    uint64_t lo = 0;
    uint32_t hi = 0;
    bool operator==(const Key&) const = default;
  };
  // The aliases "P~N.EXT" taken for one P and extension, as runs of numbers
  // (one run inline; several in a map), and the last number given to the
  // base P: a directory of a million numbered names holds a few runs.
  struct Group {
    uint32_t counter = 0;
    uint32_t lo = 0, hi = 0;  // hi 0: no run inline
    uint32_t runs = 0;        // 1 + index into runs_ when there are several
  };
  struct Slot {
    uint64_t lo;
    uint32_t hi;
    uint32_t generation;  // the slot is in use for this directory when it matches
  };
  // Open addressing, at most three quarters full; starting a directory
  // costs nothing.
  template <typename Value>
  class Table {
   public:
    void Begin(size_t n);
    void Release();
    // The key's value, added empty when the key was not there before.
    Value& Find(const Key& k, bool& fresh);
    // Changes when the table grows, and with it where its values are.
    size_t Room() const { return values_.size(); }

   private:
    void Grow();
    std::vector<Slot> slots_;
    std::vector<Value> values_;
    uint32_t generation_ = 0;
    size_t used_ = 0;
  };
  struct Nothing {};
  // Eight bytes are read at `name` and four at `ext`, whatever their lengths.
  static Key KeyOf(const char* name, size_t name_len, const char* ext, size_t ext_len);
  // Character by character, for names with bytes beyond ASCII.
  static bool FullExact(const char* long_name, ShortName& out);
  // The last number of the run of taken numbers that holds n, or 0.
  uint32_t TakenUpTo(const Group& g, uint32_t n) const;
  void Take(Group& g, uint32_t n);
  // Takes an exact alias as ExactForm makes it; false when it was taken.
  bool TakeExact(const ShortName& alias);
  // The same through the tables, apart so that the check of the name
  // before stays a leaf.
  [[gnu::noinline]] bool TakeInTables(const ShortName& alias);
  Table<Nothing> exact_;  // exact aliases not of the numbered form
  // In folded order, an ASCII alias not of the numbered form can only have
  // been taken by the name just before it of that kind: only that is kept.
  bool folded_ = false;
  bool any_plain_ = false;
  Key last_plain_;
  Table<Group> groups_;   // by P and extension
  std::vector<std::map<uint32_t, uint32_t>> runs_;  // first number to last
};

}  // namespace glimmon::command
