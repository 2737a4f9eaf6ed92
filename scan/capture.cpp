#include "scan/capture.h"

#include "flow/flow.h"
#include "scan/listing.h"

namespace glimmon {

void CaptureListing(Glimmon& g) {
  StageScope scope(stage::kListingCapture);
  Console& con = g.m.console;
  con.Clear();
  con.Line();
  con.Colour(15);
  con.Line("NOTE: `Reading directories' can take more than a minute on a large hard disk.");
  con.Colour(7);
  con.Line();
  con.Text("       Reading directories ");
  // Every directory of the drive from its root, one entry a line, unsorted,
  // hidden and system files included, in the full format with headers and
  // summaries, names as they are.
  g.ListingIncomplete =
      !g.m.interpreter.RunInto("DIR " + g.DriveSpec + "\\*.* /-p /-w /a /-o /s /-b /-l", kWorkFile);
  if (g.ListingIncomplete) {
    // The failure has been reported; what it left is not parsed.
    con.LineEnd();
    con.Colour(15);
    con.Line("The listing of " + g.DriveSpec + " did not complete, so no report was written.");
    con.Colour(7);
  }
}

}  // namespace glimmon
