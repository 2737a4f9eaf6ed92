// Program-wide state shared by the stages, the machine they run on and the
// front-end they tell their progress.
// Stages are operations on this state; they take no other arguments.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/progress.h"
#include "platform/machine.h"

namespace glimmon {

// The name and version the program writes, and its two files in the current directory.
inline constexpr const char* kProgramName = "GLIMMON";
inline constexpr const char* kVersion = GLIMMON_PROJECT_VERSION;
inline constexpr const char* kWorkFile = "GLIMMON.TMP";
inline constexpr const char* kReportFile = "GLIMMON.TXT";

// Why a listing whose command ended well is still not whole.
enum class ListingFault {
  kNone,
  kNothing,            // the command wrote nothing
  kNoDirectory,        // not a single directory header
  kNoClosingSummary,   // cut short: its closing summary is missing
};

struct Glimmon {
  Glimmon(Machine& machine, Progress& progress) : machine(machine), progress(progress) {}
  Machine& machine;
  Progress& progress;  // the front-end the stages tell how they are getting on

  TextTable BranchTable;       // row 0 the drive, rows 1.. the directories
  std::vector<int> Depths;     // by row, a directory's depth (the root's 0); see branch::Depth
  int64_t DirectoryCount = 0;  // also the table's last row
  std::string DriveSpec;       // "C:"
  int64_t TreeWidth = 0;       // length of the longest tree line
  int64_t ReportColumns = 0;   // the report's width; see ReportWidth
  int64_t ReportLines = 0;     // lines the report writer wrote
  bool ReportWritten = false;  // this run put GLIMMON.TXT in place, whole
  FileIdentity ReportFile;     // the GLIMMON.TXT it wrote: all that is shown or printed
  bool ListingIncomplete = false;  // the listing command failed or was not whole: nothing to parse
  ListingFault ListingFlaw = ListingFault::kNone;  // why a listing that ran was not whole
  int64_t UnreadDirectories = 0;   // directories the interpreter reported it could not read

  // The recovery's own.
  std::string LastKey;
  int16_t ErrorCode = 0;
};

// The width of the report this run wrote, in columns (0 before it is written).
inline int64_t ReportWidth(const Glimmon& g) { return g.ReportColumns; }
inline void SetReportWidth(Glimmon& g, int64_t columns) { g.ReportColumns = columns; }

}  // namespace glimmon
