/*
 * Loads an expected report kept as UTF-8 text and rebuilds the bytes to compare with, converting
 * line by line through ToCp437(). A file that cannot be opened fails the test and yields an empty
 * string.
 */
#include "tests/support/expected_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

namespace glimmon::testing {

std::string ToCp437(std::string_view utf8) {
  static const std::pair<std::string_view, char> kBoxes[] = {
      {"\u2550", '\xCD'},  // ═
      {"\u2500", '\xC4'},  // ─
      {"\u2514", '\xC0'},  // └
      {"\u251C", '\xC3'},  // ├
      {"\u2502", '\xB3'},  // │
  };
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool known = false;
    for (const auto& [text, byte] : kBoxes)
      if (utf8.substr(i, text.size()) == text) {
        out += byte;
        i += text.size();
        known = true;
        break;
      }
    if (!known) {
      ADD_FAILURE() << "unexpected character at byte " << i << " of: " << utf8;
      // Leaving here matters: i has not moved, so the loop would meet the same byte forever.
      return out;
    }
  }
  return out;
}

std::string ExpectedReport(const std::string& name) {
  std::ifstream in(std::string(GLIMMON_SOURCE_DIR) + "/tests/report/expected/" + name + ".txt", std::ios::binary);
  EXPECT_TRUE(in) << "no expected report " << name;
  // getline() drops the LF; a last line without one still gets CR LF.
  std::string out, line;
  while (std::getline(in, line)) out += ToCp437(line) + "\r\n";
  return out;
}

}  // namespace glimmon::testing
