// Program-wide state shared by the stages, and the machine they run on.
// Stages are operations on this state; they take no other arguments.
#pragma once
#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace glimmon {

// The name and version the program writes, and its two files in the current directory.
inline constexpr const char* kProgramName = "GLIMMON";
inline constexpr const char* kVersion = "1.0";
inline constexpr const char* kWorkFile = "GLIMMON.TMP";
inline constexpr const char* kReportFile = "GLIMMON.TXT";

struct Glimmon {
  explicit Glimmon(Machine& machine) : m(machine) {}
  Machine& m;

  TextTable BranchTable;     // row 0 the drive, rows 1.. the directories
  float DirectoryCount = 0;  // also the table's last row
  std::string DriveSpec;     // "C:"
  float TreeWidth = 0;       // length of the longest tree line

  // The recovery's own.
  std::string LastKey;
  int16_t ErrorCode = 0;
};

}  // namespace glimmon
