/*
 * Turns a described tree into the report the program would write, and turns both trees and parsed
 * reports into comparable text. The directories go into the branch table, the tree pass and report
 * writer run over it, and the resulting file is read back. Both descriptions share one line
 * format, so a round trip is checked by comparing two strings.
 */
#include "tests/readback/readback_fixture.h"

#include <algorithm>

#include "batch/deliver.h"
#include "model/branch_table.h"
#include "report/report_writer.h"
#include "tree/tree.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

// Only blanks are stripped: "x  " at depth 1 becomes "x/1/...", while a name ending in \xFF keeps
// that byte.
std::string Line(std::string name, int depth, const std::string& bytes, const std::string& files) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name + "/" + std::to_string(depth) + "/" + bytes + "/" + files + "\n";
}

// Sums of digit texts of any length, for the drive's totals.
std::string Add(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  // A leftover carry runs one more pass: 95 + 7 writes 2, then 0, then 1, giving "102".
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int d = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    out.insert(out.begin(), static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  return out;
}

}  // namespace

std::string ReportOf(const std::vector<TreeDir>& tree, bool utf8) {
  InProcess p;
  p.Run([&](Glimmon& g) {
    g.DriveSpec = "C:";
    g.DirectoryCount = static_cast<int64_t>(tree.size());
    branch::CreateTable(g, g.DirectoryCount);
    g.BranchTable.Set(0, branch::kVolumeLine, " Volume in drive C is TEST");
    g.BranchTable.Set(0, branch::kSerialLine, " Volume Serial Number is 1A2B-3C4D");
    std::string bytes = "0";
    long long files = 0;
    for (size_t i = 0; i < tree.size(); ++i) {
      // Row 0 holds the volume lines and the drive's totals, so directories start at row 1.
      int64_t row = static_cast<int64_t>(i + 1);
      g.BranchTable.Set(row, branch::kName, tree[i].name);
      branch::SetDepth(g, row, tree[i].depth);
      branch::SetCounts(g, row, tree[i].bytes, tree[i].files);
      bytes = Add(bytes, tree[i].bytes);
      files += tree[i].files;
    }
    branch::SetCounts(g, 0, bytes, files);
    RefineTree(g);
    WriteReport(g);
  });
  std::string report = p.dir.Read("GLIMMON.TXT");
  if (!utf8) return report;
  batch::Utf8Lines lines;
  return lines.Convert(report) + lines.Finish();
}

std::string Describe(const std::vector<TreeDir>& tree) {
  std::string out;
  for (const TreeDir& d : tree) {
    // Leading zeros go but the last digit stays: "007" gives "7", "000" gives "0". The text needs
    // at least one digit.
    std::string bytes = d.bytes.substr(std::min(d.bytes.find_first_not_of('0'), d.bytes.size() - 1));
    out += Line(d.name, d.depth, bytes, std::to_string(d.files));
  }
  return out;
}

std::string Describe(const readback::StoredReport& report) {
  std::string out;
  // The parsed digits are compared as they stand, with no zeros stripped.
  for (const readback::StoredDirectory& d : report.directories) out += Line(d.name, d.depth, d.bytes, d.files);
  return out;
}

}  // namespace glimmon::testing
