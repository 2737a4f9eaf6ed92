// The finished report, taken from the private folder to where it was asked
// for: a file (by the same writer, and so the same rules, as the
// interactive run's GLIMMON.TXT) or device named by -o, standard output,
// or GLIMMON.TXT in UTF-8; in UTF-8 with LF line ends when asked. GLIMMON.TXT
// as it stands needs no copy: the report writer writes it in place.
#pragma once
#include <string>
#include <string_view>

#include "batch/request.h"
#include "batch/session.h"

namespace glimmon::batch {

// Code page 437 in CR LF lines to UTF-8 in LF lines, a piece at a time:
// one byte is one character, so only a CR at the end of a piece has to
// wait for the next piece to tell a line end from a character.
class Utf8Lines {
 public:
  std::string Convert(std::string_view piece);
  // What is still held back at the end (a CR that was not a line end).
  std::string Finish();

 private:
  bool cr_ = false;
};

// Copies the report file `report` (code page 437, CR LF) where `request`
// says, in UTF-8 with LF line ends when it asks; a failure is one line
// through the session, which then counts the run as incomplete.
void Deliver(Session& session, const Request& request, const std::string& report);

}  // namespace glimmon::batch
