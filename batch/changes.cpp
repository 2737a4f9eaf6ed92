/*
 * Prints what changed between a stored report and either a folder just listed or a second report.
 * A stored report is opened at once but read on a thread of its own, and is collected only when
 * the comparison needs it. Listed and stored trees both become rows with their counts as digits,
 * so one comparison serves both.
 */
#include "batch/changes.h"

#include <sys/stat.h>

#include <cstring>

#include "batch/batch.h"
#include "batch/compare.h"
#include "batch/largest.h"
#include "fd/fd.h"
#include "model/branch_table.h"

namespace glimmon::batch {
namespace {

// True when all of `text` went to standard output; else the failure is said.
bool Print(const std::string& text, std::string& error) {
  if (int e = WriteAll(1, text)) {
    error = std::string("cannot write standard output: ") + std::strerror(e);
    return false;
  }
  return true;
}

}  // namespace

// stat follows links and lstat does not, so a link to a folder counts as a folder, while a link
// that leads nowhere still counts as a report.
bool NamesReport(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  // Nothing there: a folder that cannot be listed, said as --report says it.
  return ::lstat(path.c_str(), &st) == 0;
}

bool PendingReport::Start(const std::string& path, std::string& error) {
  path_ = path;
  if (!file_.Open(path, error)) {
    error = path + ": " + error;
    return false;
  }
  // The thread fills report_ and error_ in this object, so nothing may read them before Finish.
  // Without a Finish, destroying read_, the last member, waits for the thread while the other
  // members still exist.
  read_ = std::async(std::launch::async, [this] { return file_.Read(report_, error_); });
  return true;
}

bool PendingReport::Finish(readback::StoredReport& report, std::string& error) {
  // get waits for the thread and empties the future, so Finish can be called once after each
  // Start.
  if (!read_.get()) {
    error = path_ + ": " + error_;
    return false;
  }
  report = std::move(report_);
  return true;
}

std::vector<readback::StoredDirectory> TableDirectories(const Glimmon& g) {
  std::vector<readback::StoredDirectory> dirs;
  dirs.reserve(static_cast<size_t>(std::max<int64_t>(g.DirectoryCount, 0)));
  for (int64_t r : branch::DirectoryRows(g)) {
    branch::RowCounts counts = branch::Counts(g, r);
    dirs.push_back({g.BranchTable.Get(static_cast<double>(r), branch::kName), branch::Depth(g, r), CountDigits(counts.bytes),
                    CountDigits(counts.files)});
  }
  return dirs;
}

void PrintChanges(Session& session, PendingReport& old, const std::string& root) {
  readback::StoredReport report;
  std::string error, lines;
  if (!old.Finish(report, error)) return session.Failed(error);
  std::vector<readback::StoredDirectory> now = TableDirectories(session.g());
  if (!ChangeLines({report.directories, old.Path()}, {now, "the listing of " + session.What()}, {root, '/'}, lines, error) ||
      !Print(lines, error))
    session.Failed(error);
}

int CompareReports(Stderr& err, const Request& request) {
  PendingReport old, now;
  readback::StoredReport old_report, new_report;
  std::string error, lines;
  // The chain stops at the first failure, so error holds that one.
  bool done = old.Start(request.old_report, error) && now.Start(*request.path, error) &&
              old.Finish(old_report, error) && now.Finish(new_report, error) &&
              ChangeLines({old_report.directories, request.old_report}, {new_report.directories, *request.path},
                          {new_report.directories.front().name, '\\'}, lines, error) &&
              Print(lines, error);
  if (!done) err.Line(error);
  return done ? kComplete : kIncomplete;
}

}  // namespace glimmon::batch
