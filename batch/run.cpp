#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "batch/batch.h"
#include "batch/deliver.h"
#include "batch/largest.h"
#include "batch/options.h"
#include "batch/scratch.h"
#include "batch/session.h"
#include "fd/fd.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "report/report_writer.h"
#include "scan/capture.h"
#include "scan/parser.h"

namespace glimmon::batch {
namespace {

// The drive every run without a terminal lists; a PATH is bound to it.
constexpr const char* kDrive = "C:";
constexpr const char* kDriveBinding = "GLIMMON_DRIVE_C";

// A PATH that cannot be listed is refused before anything is written: its
// report would only say that it holds nothing.
bool CanList(const std::string& path, std::string& error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.IsOpen()) {
    DIR* dir = ::fdopendir(fd.Get());
    if (dir) {
      fd.Release();
      errno = 0;
      bool read = ::readdir(dir) != nullptr || errno == 0;
      int err = errno;
      ::closedir(dir);
      if (read) return true;
      errno = err;
    }
  }
  error = "cannot read directory " + path + ": " + ReasonText(errno);
  return false;
}

// PATH as an absolute path, for the interpreter's drive binding; false with
// `error` set when the current folder it is relative to has no path (it was
// removed while the shell stood in it).
bool Absolute(const std::string& path, std::string& absolute, std::string& error) {
  if (path.starts_with('/')) {
    absolute = path;
    return true;
  }
  std::string folder = CurrentFolderText();
  if (!folder.starts_with('/')) {
    error = "cannot list " + path + " in " + folder;
    return false;
  }
  absolute = folder + "/" + path;
  return true;
}

// How the paths of --largest and of failure lines begin: the PATH as given
// (without trailing slashes), else the folder drive C: is bound to.
std::string RootName(const Request& request) {
  std::string root;
  if (request.path) {
    root = *request.path;
  } else {
    const char* bound = std::getenv(kDriveBinding);
    root = bound && *bound ? bound : "/";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The stages of the interactive run, from the listing to the report, in
// the private folder. False when there is nothing to hand on: the listing
// failed or held no directory, or the report could not be written there
// (the failure is on standard error each time).
bool RunStages(Session& session, const Request& request) {
  Glimmon& g = session.g();
  g.BranchTable.Create(1, 1);
  g.DriveSpec = kDrive;
  CaptureListing(g);
  // As in the interactive run: no report over a cut listing (one with
  // directories that could not be read is complete: the run says which).
  if (g.ListingIncomplete) return false;
  ParseListing(g);
  // Every listing has its root: none means the drive was not there or the
  // interpreter listed nothing.
  if (g.DirectoryCount == 0) {
    if (!session.ParseFailed()) session.Failed("the listing of " + session.What() + " holds no directory");
    return false;
  }
  if (request.mode != Request::Mode::kReport) return true;
  int before = session.Failures();
  session.InFolder(CurrentFolderText());  // the private folder
  WriteReport(g);
  return session.Failures() == before;
}

// The report to where it was asked for, or the ranking to standard output.
void HandOn(Session& session, const Request& request, const ScratchFolder& scratch) {
  if (request.mode == Request::Mode::kLargest) {
    std::string lines = FormatRanked(Largest(session.g(), request.largest, RootName(request)));
    if (int e = WriteAll(1, lines)) session.Failed(std::string("cannot write standard output: ") + ReasonText(e));
    return;
  }
  Deliver(session, request, scratch.PathOf(kReportFile));
}

int Run(Stderr& err, int argc, char** argv) {
  Request request;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), request, error)) {
    err.Line(error);
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  std::string what = request.path ? *request.path : std::string("drive ") + kDrive;
  if (request.path) {
    if (!CanList(*request.path, error)) {
      err.Line(error);
      return kIncomplete;
    }
    std::string absolute;
    if (!Absolute(*request.path, absolute, error)) {
      err.Line(error);
      return kIncomplete;
    }
    ::setenv(kDriveBinding, absolute.c_str(), 1);
  }
  ScratchFolder scratch;
  if (!scratch.Enter(error)) {
    err.Line(error);
    return kIncomplete;
  }
  Session session(err, what, RootName(request));
  bool complete = RunStages(session, request);
  err.ClearProgress();  // standard output may be the same terminal
  if (!scratch.Leave(error)) {
    session.Failed(error);
    return kIncomplete;
  }
  // Nothing is handed on from a run that found no directory or could not
  // write its report: the line on standard error says why.
  if (complete) HandOn(session, request, scratch);
  return session.Incomplete() ? kIncomplete : kComplete;
}

}  // namespace

// An end that no step could pass over (memory exhausted, a failure while
// one is being reported) is one line too; the private folder goes on the
// way out all the same.
int BatchMain(int argc, char** argv) {
  Stderr err;
  try {
    return Run(err, argc, argv);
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
