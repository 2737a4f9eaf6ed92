// The front-end seam: what the stages from the listing to the report tell
// the user while they run, and how they ended. The stages say what
// happened; a front-end decides how it is shown (the console draws it on
// the screen, a run without a terminal writes it to standard error).
#pragma once
#include <cstdint>
#include <string>

namespace glimmon {

class Progress {
 public:
  virtual ~Progress() = default;

  // The listing is being written; then the directories listed so far,
  // each time the count has changed.
  virtual void ListingStarted() = 0;
  virtual void DirectoriesListed(int64_t count) = 0;
  // The listing is whole; `unread` of its directories could not be read.
  virtual void ListingWhole(int64_t unread) = 0;
  // The listing of `drive` did not complete: no report follows.
  virtual void ListingNotComplete(const std::string& drive) = 0;

  // The branches counted and placed in the table.
  virtual void BranchesBuilt(int64_t count) = 0;
  virtual void RefiningTree() = 0;

  virtual void WritingReport() = 0;
  virtual void ReportWritten() = 0;
  // The failure has been reported; `failure` says it in a few words.
  virtual void ReportNotWritten(const std::string& failure) = 0;
};

}  // namespace glimmon
