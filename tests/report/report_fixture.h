// Shared set-up of the report tests: a branch table as the scan and the
// tree refinement leave it.
#pragma once
#include <string>
#include <vector>

#include "model/glimmon.h"
#include "tests/support/expected_report.h"

namespace glimmon::testing {

struct Branch {
  std::string tree;  // the finished tree line, box characters in UTF-8
  std::string bytes;  // digits as cut from the listing
  long long files;
};

struct Drive {
  std::string spec = "C:";
  std::string volume = " Volume in drive C is WORK";
  std::string serial = " Volume Serial Number is 1A2B-3C4D";
  bool has_totals = true;
  std::string total_bytes;
  long long total_files = 0;
  std::vector<Branch> branches;
  long long unread = 0;  // directories the interpreter could not read
};

// Fills the table, DirectoryCount, DriveSpec and TreeWidth as the scan and
// the tree refinement leave them.
void Fill(Glimmon& g, const Drive& drive);

}  // namespace glimmon::testing
