// glimmon --changes OLD [PATH | NEW]: a stored report against the folder
// listed anew (PATH, or drive C:), or against a second report (NEW).
#pragma once
#include <future>
#include <string>
#include <vector>

#include "batch/request.h"
#include "batch/session.h"
#include "model/glimmon.h"
#include "readback/report_reader.h"

namespace glimmon::batch {

// True when the argument after OLD is a report rather than a folder: it is
// no folder, nor a link to one (a folder is listed as --report lists it).
bool NamesReport(const std::string& path);

// OLD, opened at once (so a file that is no report stops the run before
// anything is listed) and read on a thread of its own while the folder
// is listed.
class PendingReport {
 public:
  // False with `error` the whole line ("FILE: what is wrong").
  bool Start(const std::string& path, std::string& error);
  bool Finish(readback::StoredReport& report, std::string& error);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  readback::ReportFile file_;
  readback::StoredReport report_;
  std::string error_;
  std::future<bool> read_;
};

// The table's directories as its report shows them.
std::vector<readback::StoredDirectory> TableDirectories(const Glimmon& g);

// The lines for OLD and the listed folder to standard output, or the
// failure (OLD no report, a count too large) to standard error.
void PrintChanges(Session& session, PendingReport& old, const std::string& root);

// Two reports, nothing listed. Returns the exit status.
int CompareReports(Stderr& err, const Request& request);

}  // namespace glimmon::batch
