#include "batch/deliver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "codepage/cp437.h"
#include "codepage/glyphs.h"
#include "fd/fd.h"
#include "flow/flow.h"
#include "flow/stages.h"

namespace glimmon::batch {
namespace {

// Standard output, or a device or FIFO that -o names itself (such as a
// terminal or /dev/null): written as it is, never created or replaced.
void WriteStream(Session& session, int fd, const std::string& name, std::string_view bytes) {
  if (int err = WriteAll(fd, bytes)) session.Failed("cannot write " + name + ": " + std::strerror(err));
}

bool IsStream(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

}  // namespace

std::string ReportToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 4);
  while (!cp437.empty()) {
    size_t end = cp437.find(control::kCrLf);
    std::string_view line = cp437.substr(0, end);
    out += Cp437ToUtf8(line);
    if (end == std::string_view::npos) break;
    out += control::kLineFeed;
    cp437.remove_prefix(end + control::kCrLf.size());
  }
  return out;
}

void Deliver(Session& session, const Request& request, const std::string& report) {
  std::string converted;
  std::string_view bytes = report;
  if (request.utf8) bytes = converted = ReportToUtf8(report);
  if (request.output == "-") return WriteStream(session, 1, "standard output", bytes);
  if (!request.output.empty() && IsStream(request.output)) {
    Fd out(::open(request.output.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!out.IsOpen()) return session.Failed("cannot open " + request.output + ": " + std::strerror(errno));
    return WriteStream(session, out.Get(), request.output, bytes);
  }
  // A file: made by the writer that makes GLIMMON.TXT.
  StageScope scope(stage::kReportWriter);
  TextWriter out(request.output.empty() ? std::string(kReportFile) : request.output);
  out.Write(bytes);
  out.Close();
}

}  // namespace glimmon::batch
