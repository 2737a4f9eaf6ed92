// The finished report, taken from the private folder to where it was asked
// for: GLIMMON.TXT in the current folder (by the same writer, and so the
// same rules, as the interactive run), a file or device named by -o, or
// standard output; in UTF-8 with LF line ends when asked.
#pragma once
#include <string>
#include <string_view>

#include "batch/options.h"
#include "batch/session.h"

namespace glimmon::batch {

// Code page 437 text in CR LF lines to UTF-8 in LF lines.
std::string ReportToUtf8(std::string_view cp437);

// Writes `report` where `request` says; a failure is one line through the
// session, which then counts the run as incomplete.
void Deliver(Session& session, const Request& request, const std::string& report);

}  // namespace glimmon::batch
