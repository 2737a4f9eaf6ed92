// Lines of a recursive DIR listing in the layout the parser reads: entry
// lines with the time's colon at character 36, summaries with the byte
// count at characters 19 to 28. Shared by the scan tests.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glimmon::testing::dos {

inline std::string Right(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text) : std::string(width - text.size(), ' ') + std::string(text);
}
inline std::string Left(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text) : std::string(text) + std::string(width - text.size(), ' ');
}

inline std::string Volume(std::string_view label) { return " Volume in drive C is " + std::string(label); }
inline std::string Serial() { return " Volume Serial Number is 1A2B-3C4D"; }
// `path` after the drive: "" for the root, "DOS\\TEMP" further down.
inline std::string Header(std::string_view path) { return " Directory of C:\\" + std::string(path); }
// NAME     EXT   size mm-dd-yy  hh:mma, the colon in column 36.
inline std::string File(std::string_view name, std::string_view ext, uint64_t size) {
  return Left(name, 9) + Left(ext, 3) + Right(std::to_string(size), 10) + " 03-15-94  10:30a";
}
inline std::string Dir(std::string_view name) { return Left(name, 12) + " <DIR>     03-15-94  10:30a"; }
inline std::string Summary(uint64_t files, std::string_view bytes) {
  return Right(std::to_string(files), 9) + " file(s) " + Right(bytes, 10) + " bytes";
}
inline std::string TotalHeading() { return "     Total files listed:"; }
inline std::string Free() { return Right("", 18) + "  12345678 bytes free"; }

// The lines joined, each ended with CR LF.
inline std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace glimmon::testing::dos
