/*
 * Stands in for the scan in the report tests: it loads a Drive into the program's state, with the
 * volume, serial and totals in row 0 and each branch in a row from 1 up.
 */
#include "tests/report/report_fixture.h"

#include <algorithm>

#include "model/branch_table.h"

namespace glimmon::testing {

void Fill(Glimmon& g, const Drive& drive) {
  g.DriveSpec = drive.spec;
  g.DirectoryCount = static_cast<int64_t>(drive.branches.size());
  g.UnreadDirectories = drive.unread;
  branch::CreateTable(g, g.DirectoryCount);
  g.BranchTable.Set(0, branch::kVolumeLine, drive.volume);
  g.BranchTable.Set(0, branch::kSerialLine, drive.serial);
  if (drive.has_totals)
    g.BranchTable.Set(0, branch::kTotals, branch::MakeSizeField(drive.total_bytes, drive.total_files));
  g.TreeWidth = 0;
  for (size_t i = 0; i < drive.branches.size(); ++i) {
    const Branch& b = drive.branches[i];
    std::string tree = ToCp437(b.tree);
    int64_t row = static_cast<int64_t>(i + 1);
    g.BranchTable.Set(row, branch::kSize, branch::MakeSizeField(b.bytes, b.files));
    g.BranchTable.Set(row, branch::kTreeLine, tree);
    // Measured after the conversion, when a box character is one byte: "├───DOS" counts 7 columns,
    // not its 15 bytes of UTF-8.
    g.TreeWidth = std::max(g.TreeWidth, static_cast<int64_t>(tree.size()));
  }
}

}  // namespace glimmon::testing
