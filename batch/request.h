// What a run of glimmon is asked to do, as the one parser of its command
// line (app/options.h) fills it in:
//   glimmon [PATH]
//   glimmon --report [-o FILE] [--utf8] [PATH]
//   glimmon --largest N [--total] [PATH]
//   glimmon --changes OLD [PATH | NEW]
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace glimmon::batch {

struct Request {
  enum class Mode { kInteractive, kReport, kLargest, kChanges };
  Mode mode = Mode::kInteractive;
  // The folder to list as drive C:; none: drive C: as the interpreter maps it.
  // With --changes it may be a second report instead.
  std::optional<std::string> path;
  // Where the report goes: empty for GLIMMON.TXT here, "-" for standard output.
  std::string output;
  bool utf8 = false;   // UTF-8 with LF line ends instead of code page 437, CR LF
  size_t largest = 0;  // how many directories --largest lists
  bool total = false;  // --largest ranks whole branches
  std::string old_report;  // --changes: the earlier report
};

}  // namespace glimmon::batch
