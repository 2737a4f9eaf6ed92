// The DIR command's arguments: one path with an optional name pattern, and
// the switches /P /W /A /O /S /B /L /C, each also in its "/-X" form that
// turns it off.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmon::command {

// The attributes /A can ask for, in the order of `AttributeFilter::want`.
enum Attribute { kDirectory, kHidden, kSystem, kReadOnly, kArchive, kAttributeCount };

struct AttributeFilter {
  bool given = false;  // without /A, hidden and system entries are left out
  // Per attribute: +1 the entry must have it, -1 it must not, 0 either way.
  std::array<int8_t, kAttributeCount> want{};
  bool Admits(const std::array<bool, kAttributeCount>& has) const;
  // Whether a hidden directory can hold anything the filter shows, so that
  // a recursive listing enters it.
  bool EntersHidden() const { return given && want[kHidden] >= 0; }
  // "/A" alone: every entry is shown.
  bool AdmitsAll() const {
    return given && std::all_of(want.begin(), want.end(), [](int8_t w) { return w == 0; });
  }
};

enum class SortKey : uint8_t { kName, kExtension, kSize, kDate, kGroup, kCompression };
struct SortStep {
  SortKey key;
  bool reverse;
};

struct DirOptions {
  bool pause = false, wide = false, recurse = false, bare = false, lower = false,
       compression = false;
  AttributeFilter attributes;
  // Empty: name order. "/O" alone sorts directories first, then by name.
  std::vector<SortStep> order;
  std::string spec;  // "[d:][path][name]", as typed
};

// Parses the text after the command word. On a bad argument returns the
// message for stderr ("Invalid switch - /X", "Too many parameters - X").
std::optional<std::string> ParseDirArguments(std::string_view args, DirOptions& out);

}  // namespace glimmon::command
