#include "scan/parser.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "flow/flow.h"
#include "model/branch_table.h"
#include "scan/listing.h"
#include "scan/tree.h"

namespace glimmon {
namespace {

using listing::Kind;

// A progress number over the previous one at the remembered place; the
// console mirrors it on the terminal at its own pace.
void ShowProgress(Console& con, int row, int col, int64_t value) {
  con.Locate(row, col);
  con.Text(NumberItem(value));
}

// One line of the work file. Cleared first: a read that is skipped after a
// failure must not hand back the previous line a second time.
void ReadNext(TextReader& in, std::string& line) {
  line.clear();
  in.ReadLine(line);
}

void CountBranches(Glimmon& g) {
  Console& con = g.m.console;
  con.Line();
  con.Text("       Counting branches:");
  int row = con.Row(), col = con.Col();
  TextReader in(kWorkFile);
  std::string line;
  while (!in.AtEnd()) {
    ReadNext(in, line);
    if (listing::KindOf(line) == Kind::kHeader) {
      g.DirectoryCount += 1;
      ShowProgress(con, row, col, g.DirectoryCount);
    }
  }
  in.Close();
}

// The working values of the building pass.
struct Building {
  int64_t row = 0;  // the current row: headers read so far
  int depth = 0;
  int deepest = 0;  // handed to the tree refinement
  int64_t directory_files = 0;
  int64_t drive_files = 0;
  int progress_row = 0, progress_col = 0;
};

void OpenRow(Glimmon& g, Building& b, const std::string& header) {
  b.directory_files = 0;
  b.depth = listing::Backslashes(header);
  b.deepest = std::max(b.deepest, b.depth);
  if (b.depth >= 1) g.BranchTable.Set(b.row, branch::kName, listing::BranchName(header));
  if (b.row == 1) {  // the root: depth 0, named after the drive
    b.depth = 0;
    g.BranchTable.Set(b.row, branch::kName, g.DriveSpec + "\\");
  }
  branch::SetDepth(g, b.row, b.depth);
}

// The rules of the building pass for one line, in their order. False when
// the pass must end: a header beyond the counted rows (the file grew since
// it was counted, or the table could not be made) has no row to go to.
bool ApplyRules(Glimmon& g, Building& b, TextReader& in, const std::string& line) {
  TextTable& table = g.BranchTable;
  switch (listing::KindOf(line)) {
    case Kind::kVolume:
      table.Set(0, branch::kVolumeLine, line);  // a later one replaces it
      return true;
    case Kind::kSerial:
      table.Set(0, branch::kSerialLine, line);
      return true;
    case Kind::kHeader:
      if (b.row >= g.DirectoryCount) return false;
      b.row += 1;
      ShowProgress(g.m.console, b.progress_row, b.progress_col, b.row);
      OpenRow(g, b, line);
      return true;
    case Kind::kOther:
      break;
  }
  if (listing::IsFileEntry(line)) {
    ++b.directory_files;
    ++b.drive_files;
  }
  if (listing::IsSummary(line))
    branch::SetCounts(g, b.row, listing::SummaryBytes(line), b.directory_files);
  if (listing::IsGrandTotal(line)) {
    // The drive's summary follows at once and meets no rule itself. A
    // listing that ends here leaves the drive's bytes blank.
    std::string total;
    if (!in.AtEnd()) ReadNext(in, total);
    branch::SetCounts(g, 0, listing::SummaryBytes(total), b.drive_files);
  }
  return true;
}

int BuildBranches(Glimmon& g) {
  Console& con = g.m.console;
  con.LineEnd();
  con.Text("       Building the tree:");
  Building b;
  b.progress_row = con.Row();
  b.progress_col = con.Col();
  g.BranchTable.Set(1, branch::kSize, branch::kEmptySizeField);
  TextReader in(kWorkFile);
  std::string line;
  while (!in.AtEnd()) {
    ReadNext(in, line);
    if (!ApplyRules(g, b, in, line)) break;
  }
  in.Close();
  return b.deepest;
}

}  // namespace

void ParseListing(Glimmon& g) {
  StageScope scope(stage::kListingParser);
  if (g.ListingIncomplete) {
    // Nothing of a listing that did not complete stands in for the drive.
    g.DirectoryCount = 0;
    branch::CreateTable(g, 0);
    return;
  }
  CountBranches(g);
  if (!branch::CreateTable(g, g.DirectoryCount)) {
    // The table could not be made that large (the failure was reported):
    // go on as for a listing without directories rather than fail on
    // every row.
    g.DirectoryCount = 0;
    branch::CreateTable(g, 0);
  }
  int deepest = BuildBranches(g);
  g.m.console.LineEnd();
  g.m.console.Text("       Refining the tree...");
  DeleteFile(kWorkFile);
  RefineTree(g, deepest);
}

}  // namespace glimmon
