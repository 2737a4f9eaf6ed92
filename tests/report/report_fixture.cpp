#include "tests/report/report_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "scan/branch_table.h"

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
      return out;
    }
  }
  return out;
}

void Fill(Glimmon& g, const Drive& drive) {
  g.DriveSpec = drive.spec;
  g.DirectoryCount = static_cast<float>(drive.branches.size());
  g.BranchTable.Create(g.DirectoryCount, branch::kLastColumn);
  g.BranchTable.Set(0, branch::kVolumeLine, drive.volume);
  g.BranchTable.Set(0, branch::kSerialLine, drive.serial);
  if (drive.has_totals)
    g.BranchTable.Set(0, branch::kTotals, branch::MakeSizeField(drive.total_bytes, drive.total_files));
  g.TreeWidth = 0;
  for (size_t i = 0; i < drive.branches.size(); ++i) {
    const Branch& b = drive.branches[i];
    std::string tree = ToCp437(b.tree);
    float row = static_cast<float>(i + 1);
    g.BranchTable.Set(row, branch::kSize, branch::MakeSizeField(b.bytes, b.files));
    g.BranchTable.Set(row, branch::kTreeLine, tree);
    g.TreeWidth = std::max(g.TreeWidth, static_cast<float>(tree.size()));
  }
}

std::string ExpectedReport(const std::string& name) {
  std::ifstream in(std::string(GLIMMON_SOURCE_DIR) + "/tests/report/expected/" + name + ".txt", std::ios::binary);
  EXPECT_TRUE(in) << "no expected report " << name;
  std::string out, line;
  while (std::getline(in, line)) out += ToCp437(line) + "\r\n";
  return out;
}

}  // namespace glimmon::testing
