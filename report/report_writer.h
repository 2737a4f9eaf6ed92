#pragma once
#include "model/glimmon.h"

namespace glimmon {

// Writes GLIMMON.TXT from the branch table (with a line saying how many
// directories could not be read, when any could not), rewrites the size fields of
// branch::kSize into their report form and keeps the report's width
// (ReportWidth) and its number of lines (ReportLines). Shows its progress,
// then "Finished!" and cue 1. When the file cannot be written, the first
// failure is reported and the rest of the report abandoned: the screen says
// why and that any earlier file was left, and ReportWritten stays false.
void WriteReport(Glimmon& g);

// The report's closing lines (an empty line, the double rule, an empty
// line) into the open report file. Files are scoped objects here, so the
// open file is handed over rather than named by a number. Returns the
// number of lines it wrote.
int WriteSeparator(TextWriter& report);

}  // namespace glimmon
