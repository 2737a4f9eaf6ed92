#include "scan/parser.h"

#include "flow/flow.h"
#include "model/branch_table.h"
#include "scan/tree.h"

namespace glimmon {
namespace {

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
  ShowBuiltBranches(g);
  g.m.console.LineEnd();
  g.m.console.Text("       Refining the tree...");
  DeleteFile(kWorkFile);
  // The tree passes find the deepest level themselves from the depths.
  RefineTree(g, 0);
}

}  // namespace glimmon
