// Lines of a recursive DIR listing for the tests' listings, without their
// line ends: written by glimmon-command's own writers, so a test listing
// is laid out as the interpreter lays out its own. Entries are dated
// 03-15-94 10:30a; the serial number is 1A2B-3C4D.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dirlisting/layout.h"

namespace glimmon::testing::dos {

inline std::string Right(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text) : std::string(width - text.size(), ' ') + std::string(text);
}

// The line the writer `append` adds, its line end removed.
template <typename Append>
std::string Written(Append append) {
  std::string out;
  append(out);
  out.resize(out.size() - dirlisting::kEol.size());
  return out;
}

inline constexpr dirlisting::EntryTime kWhen{1994, 3, 15, 10, 30};

inline std::string VolumeLines(std::string_view label) {
  std::string out;
  dirlisting::AppendVolumeLines(out, 'C', label, 0x1A2B3C4D);
  return out;
}
inline std::string Volume(std::string_view label) {
  std::string both = VolumeLines(label);
  return both.substr(0, both.find(dirlisting::kEol));
}
inline std::string Serial() {
  std::string both = VolumeLines("");
  size_t second = both.find(dirlisting::kEol) + dirlisting::kEol.size();
  return both.substr(second, both.size() - second - dirlisting::kEol.size());
}
// `path` after the drive: "" for the root, "DOS\\TEMP" further down.
inline std::string Header(std::string_view path) {
  return Written([&](std::string& out) { dirlisting::AppendHeader(out, 'C', path); });
}
// NAME     EXT   size mm-dd-yy  hh:mma, the colon in column 36.
inline std::string File(std::string_view name, std::string_view ext, uint64_t size) {
  return Written([&](std::string& out) { dirlisting::AppendEntry(out, name, ext, false, size, kWhen); });
}
inline std::string Dir(std::string_view name) {
  return Written([&](std::string& out) { dirlisting::AppendEntry(out, name, "", true, 0, kWhen); });
}
// `bytes` as digits, as many as a byte sum holds (38 and more).
inline std::string Summary(uint64_t files, std::string_view bytes) {
  dirlisting::ByteCount count = 0;
  for (char c : bytes) count = count * 10 + static_cast<unsigned>(c - '0');
  return Written([&](std::string& out) { dirlisting::AppendSummary(out, files, count); });
}
inline std::string TotalHeading() {
  return Written([](std::string& out) { dirlisting::AppendGrandTotalHeading(out); });
}
inline std::string Free() {
  return Written([](std::string& out) { dirlisting::AppendFree(out, 12345678); });
}

// The lines joined, each ended with CR LF.
inline std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + std::string(dirlisting::kEol);
  return out;
}

}  // namespace glimmon::testing::dos
