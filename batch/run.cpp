#include <cstdlib>
#include <cstring>
#include <exception>

#include "batch/batch.h"
#include "batch/changes.h"
#include "batch/deliver.h"
#include "batch/largest.h"
#include "batch/request.h"
#include "batch/scratch.h"
#include "batch/session.h"
#include "fd/fd.h"
#include "platform/drive_binding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "report/report_writer.h"
#include "tree/capture.h"
#include "tree/parser.h"

namespace glimmon::batch {
namespace {

// The drive every run without a terminal lists; a PATH is bound to it.
constexpr const char* kDrive = "C:";

// How the paths of --largest and of failure lines begin: the PATH as given
// (without trailing slashes), else the folder drive C: is bound to.
std::string RootName(const Request& request) {
  std::string root;
  if (request.path) {
    root = *request.path;
  } else {
    const char* bound = std::getenv(kDriveCBinding);
    root = bound && *bound ? bound : "/";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// GLIMMON.TXT as it stands is written where it goes, by the writer that
// writes it there in the interactive run: a copy of it from the private
// folder would only cost time at the end.
bool WrittenInPlace(const Request& request) {
  return request.mode == Request::Mode::kReport && request.output.empty() && !request.utf8;
}

// The stages of the interactive run, from the listing to the report, in
// the private folder (the report in place when it is written there). False
// when there is nothing to hand on: the listing failed or was not whole,
// the table could not be made, or the report could not be written (the
// failure is on standard error each time).
bool RunStages(Session& session, const Request& request, ScratchFolder& scratch) {
  Glimmon& g = session.g();
  g.BranchTable.Create(1, 1);
  g.DriveSpec = kDrive;
  CaptureListing(g);
  // As in the interactive run: no report over a cut listing (one with
  // directories that could not be read is complete: the run says which).
  if (g.ListingIncomplete) return false;
  ParseListing(g);
  if (g.DirectoryCount == 0) return false;  // the table could not be made
  if (request.mode != Request::Mode::kReport) return true;
  int before = session.Failures();
  std::string error;
  if (WrittenInPlace(request) && !scratch.Leave(error)) {
    session.Failed(error);
    return false;
  }
  session.InFolder(CurrentFolderText());
  WriteReport(g);
  return session.Failures() == before;
}

// The report to where it was asked for, or the ranking or the changes to
// standard output.
void HandOn(Session& session, const Request& request, const ScratchFolder& scratch, PendingReport& old) {
  if (request.mode == Request::Mode::kChanges) return PrintChanges(session, old, RootName(request));
  if (request.mode == Request::Mode::kLargest) {
    std::string lines = FormatRanked(Largest(session.g(), request.largest, RootName(request), request.total));
    if (int e = WriteAll(1, lines)) session.Failed(std::string("cannot write standard output: ") + ReasonText(e));
    return;
  }
  if (WrittenInPlace(request)) return;
  Deliver(session, request, scratch.PathOf(kReportFile));
}

int Run(Stderr& err, const Request& request) {
  std::string error;
  if (request.mode == Request::Mode::kChanges && request.path && NamesReport(*request.path))
    return CompareReports(err, request);
  // OLD is read while the folder is listed; one that is no report stops
  // the run before anything is listed.
  PendingReport old;
  if (request.mode == Request::Mode::kChanges && !old.Start(request.old_report, error)) {
    err.Line(error);
    return kIncomplete;
  }
  std::string what = request.path ? *request.path : std::string("drive ") + kDrive;
  if (request.path && !BindDriveC(*request.path, error)) {
    err.Line(error);
    return kIncomplete;
  }
  ScratchFolder scratch;
  if (!scratch.Enter(error)) {
    err.Line(error);
    return kIncomplete;
  }
  Session session(err, what, RootName(request));
  bool complete = RunStages(session, request, scratch);
  err.ClearProgress();  // standard output may be the same terminal
  if (!scratch.Leave(error)) {
    session.Failed(error);
    return kIncomplete;
  }
  // Nothing is handed on from a run that found no directory or could not
  // write its report: the line on standard error says why.
  if (complete) HandOn(session, request, scratch, old);
  return session.Incomplete() ? kIncomplete : kComplete;
}

}  // namespace

// An end that no step could pass over (memory exhausted, a failure while
// one is being reported) is one line too; the private folder goes on the
// way out all the same.
int BatchMain(const Request& request) {
  Stderr err;
  try {
    return Run(err, request);
  } catch (const FatalEnd& end) {
    err.Line(end.message);
  } catch (const ProgramEnd& end) {
    // No stage these runs use ends the program; one that did left no result.
    return end.status == 0 ? kIncomplete : end.status;
  } catch (const std::exception& e) {
    err.Line(PlainWords(e));
  }
  return kIncomplete;
}

}  // namespace glimmon::batch
