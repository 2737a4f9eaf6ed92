// The console front-end of the stages' progress: the rows of the scan
// screen, the count of directories listed kept up in place, and the end of
// the listing or of the report in bright white.
#pragma once
#include <cstdint>
#include <string>

#include "model/progress.h"
#include "platform/console.h"

namespace glimmon {

class ConsoleProgress : public Progress {
 public:
  explicit ConsoleProgress(Console& console) : con_(console) {}

  void ListingStarted() override;
  void DirectoriesListed(int64_t count) override;
  void ListingWhole(int64_t unread) override;
  void ListingNotComplete(const std::string& drive) override;
  void BranchesBuilt(int64_t count) override;
  void RefiningTree() override;
  void WritingReport() override;
  void ReportWritten() override;
  void ReportNotWritten(const std::string& failure) override;

 private:
  Console& con_;
  int row_ = 1, col_ = 1;  // where the count of directories listed stands
};

}  // namespace glimmon
