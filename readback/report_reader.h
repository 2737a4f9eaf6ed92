// A report GLIMMON wrote (GLIMMON.TXT in code page 437 with CR LF line
// ends, or its UTF-8 form with LF) read back into its directories, from the
// text as it stands. The file is not believed: anything that is not laid
// out as the report writer lays it out is refused with a reason.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "fd/fd.h"

namespace glimmon::readback {

struct StoredDirectory {
  // Code page 437, as the report shows it: a character the listing could
  // not show is "?", and blanks at the end of a name are not kept (the
  // report cannot tell them from the blanks that line up the columns).
  // The root's name is its drive, such as "C:\".
  std::string name;
  int depth = 0;                 // 0 for the root
  std::string bytes = "0", files = "0";  // digits, without commas
};

struct StoredReport {
  std::vector<StoredDirectory> directories;  // in the tree's order, the root first
  bool utf8 = false;                          // the UTF-8 form
};

// Reads a whole report. False for a text that is no report or is cut
// short, with `error` saying what is wrong ("cut short: no closing rule").
bool ParseReport(std::string_view text, StoredReport& report, std::string& error);

// A report file named on the command line. Only a regular file is read:
// never a link, a FIFO or a device, whatever the name stands for.
class ReportFile {
 public:
  // Opens it and refuses, at once, a file that does not begin as a report.
  // `error` then says why, after the file's name.
  bool Open(const std::string& path, std::string& error);
  // Reads the rest and parses it (once, after Open succeeded).
  bool Read(StoredReport& report, std::string& error);

 private:
  Fd fd_;
  std::string text_;
};

}  // namespace glimmon::readback
