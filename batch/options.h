// The command line of a run without a terminal:
//   glimmon --report [-o FILE] [--utf8] [PATH]
//   glimmon --largest N [--total] [PATH]
//   glimmon --changes OLD [PATH | NEW]
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmon::batch {

struct Request {
  enum class Mode { kReport, kLargest, kChanges };
  Mode mode = Mode::kReport;
  // The folder to list as drive C:; none: drive C: as the interpreter maps it.
  // With --changes it may be a second report instead.
  std::optional<std::string> path;
  // Where the report goes: empty for GLIMMON.TXT here, "-" for standard output.
  std::string output;
  bool utf8 = false;    // UTF-8 with LF line ends instead of code page 437, CR LF
  size_t largest = 0;   // how many directories --largest lists
  bool total = false;   // --largest ranks whole branches
  std::string old_report;  // --changes: the earlier report
};

// True when one of the arguments after the program's name (before a "--")
// asks for a run without a terminal.
bool WantsBatch(int argc, char** argv);

// Parses the arguments after the program's name. False on a usage error,
// with `error` saying what is wrong (one line, no program name).
bool ParseOptions(const std::vector<std::string>& args, Request& request, std::string& error);

// The usage lines of the two options, written after a usage error.
extern const char* const kUsage;

}  // namespace glimmon::batch
