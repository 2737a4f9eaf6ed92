#include "tree/parser.h"

#include "flow/flow.h"
#include "model/branch_table.h"
#include "tree/tree.h"

namespace glimmon {

void ParseListing(Glimmon& g) {
  StageScope scope(stage::kListingParser);
  if (g.ListingIncomplete) {
    // Nothing of a listing that did not complete stands in for the drive.
    g.DirectoryCount = 0;
    branch::CreateTable(g, 0);
    return;
  }
  g.progress.BranchesBuilt(g.DirectoryCount);  // the rows the capture built
  g.progress.RefiningTree();
  DeleteFile(kWorkFile);
  RefineTree(g);
}

}  // namespace glimmon
