#include "tests/report/report_fixture.h"

#include <algorithm>

#include "model/branch_table.h"

namespace glimmon::testing {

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

}  // namespace glimmon::testing
