// Reports written by the real tree pass and report writer from trees a
// test describes, and the directories a report should read back as.
#pragma once
#include <string>
#include <vector>

#include "readback/report_reader.h"

namespace glimmon::testing {

// A directory as the listing gives it (code page 437 name, digits).
struct TreeDir {
  std::string name;
  int depth;
  std::string bytes;
  long long files;
};

// The report GLIMMON writes for `tree` (the root first, drive C:), in code
// page 437 with CR LF, or converted as `--utf8` converts it.
std::string ReportOf(const std::vector<TreeDir>& tree, bool utf8);

// "name/depth/bytes/files" a line, the shown name without trailing blanks.
std::string Describe(const std::vector<TreeDir>& tree);
std::string Describe(const readback::StoredReport& report);

}  // namespace glimmon::testing
