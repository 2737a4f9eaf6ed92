#include "scan/parser.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "flow/flow.h"
#include "model/branch_table.h"
#include "scan/builder.h"
#include "dirlisting/reader.h"
#include "scan/tree.h"

namespace glimmon {
namespace {

using dirlisting::Kind;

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
    if (dirlisting::KindOf(line) == Kind::kHeader) {
      g.DirectoryCount += 1;
      ShowProgress(con, row, col, g.DirectoryCount);
    }
  }
  in.Close();
}

int BuildBranches(Glimmon& g) {
  Console& con = g.m.console;
  con.LineEnd();
  con.Text("       Building the tree:");
  int row = con.Row(), col = con.Col();
  ListingBuilder builder(g, ListingBuilder::Table::kCounted);
  builder.on_row = [&](int64_t placed) { ShowProgress(con, row, col, placed); };
  TextReader in(kWorkFile);
  std::string line;
  while (!in.AtEnd()) {
    ReadNext(in, line);
    if (!builder.Line(line)) break;
  }
  builder.Finish();
  in.Close();
  return builder.Deepest();
}

// The rows the listing capture built while the listing was written: the
// two progress displays show their final counts at once.
void ShowBuiltBranches(Glimmon& g) {
  Console& con = g.m.console;
  con.Line();
  con.Text("       Counting branches:");
  if (g.DirectoryCount > 0) con.Text(NumberItem(g.DirectoryCount));
  con.LineEnd();
  con.Text("       Building the tree:");
  if (g.DirectoryCount > 0) con.Text(NumberItem(g.DirectoryCount));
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
  // The tree passes find the deepest level themselves from the depths.
  int deepest = 0;
  if (g.ListingRead) {
    ShowBuiltBranches(g);
  } else {
    CountBranches(g);
    if (!branch::CreateTable(g, g.DirectoryCount)) {
      // The table could not be made that large (the failure was reported):
      // go on as for a listing without directories rather than fail on
      // every row.
      g.DirectoryCount = 0;
      branch::CreateTable(g, 0);
    }
    deepest = BuildBranches(g);
  }
  g.m.console.LineEnd();
  g.m.console.Text("       Refining the tree...");
  DeleteFile(kWorkFile);
  RefineTree(g, deepest);
}

}  // namespace glimmon
