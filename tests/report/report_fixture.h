// Shared set-up of the report tests: a branch table as the scan leaves it,
// and the expected reports, kept readable (UTF-8, LF) under expected/ and
// turned into the program's bytes (code page 437, CR LF) for comparison.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "flow/glimmon.h"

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
};

// The five box characters of the report in code page 437; any other
// non-ASCII character is a mistake in the test and fails it.
std::string ToCp437(std::string_view utf8);

// Fills the table, DirectoryCount, DriveSpec and TreeWidth as the scan and
// the tree refinement leave them.
void Fill(Glimmon& g, const Drive& drive);

// expected/<name>.txt in the program's bytes.
std::string ExpectedReport(const std::string& name);

}  // namespace glimmon::testing
