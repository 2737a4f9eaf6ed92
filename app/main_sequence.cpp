#include "app/main_sequence.h"

#include "flow/flow.h"
#include "platform/folder_lock.h"
#include "present/main_menu.h"
#include "startup/probes.h"
#include "report/report_writer.h"
#include "tree/capture.h"
#include "tree/parser.h"

namespace glimmon {

void RunMainSequence(Glimmon& g) {
  StageScope scope(stage::kMainSequence);
  g.BranchTable.Create(1, 1);
  ArmErrorRecovery(g);
  g.machine.console.HideKeyLabels();
  DrawScreenFrame(g);
  // Before the probes write the work file: a second run here would remove
  // the first's.
  HoldCurrentFolder();
  RunStartUpProbes(g);
  CaptureListing(g);
  if (g.ListingIncomplete) EndProgram(g);  // no report over a cut listing
  ParseListing(g);
  WriteReport(g);
  if (!g.ReportWritten) EndProgram(g);  // nothing of this run to show or print
  MainMenu(g);
  EndProgram(g);
}

}  // namespace glimmon
