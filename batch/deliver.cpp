#include "batch/deliver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "codepage/cp437.h"
#include "codepage/glyphs.h"
#include "fd/fd.h"
#include "flow/flow.h"
#include "flow/stages.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace glimmon::batch {
namespace {

constexpr size_t kPiece = 1 << 16;

// Where the bytes go; false once a write failed (its line is written).
using Sink = std::function<bool(std::string_view)>;

// Standard output, or a device or FIFO that -o names itself (such as a
// terminal or /dev/null): written as it is, never created or replaced.
Sink StreamSink(Session& session, int fd, std::string name) {
  return [&session, fd, name](std::string_view bytes) {
    if (int err = WriteAll(fd, bytes)) {
      session.Failed("cannot write " + name + ": " + ReasonText(err));
      return false;
    }
    return true;
  };
}

bool IsStream(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

// Reads the report from the private folder into `sink`, converted if asked.
void Copy(Session& session, const std::string& from, bool utf8, const Sink& sink) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.IsOpen()) return session.Failed("cannot read the report back from " + from + ": " + ReasonText(errno));
  auto buffer = std::make_unique<char[]>(kPiece);
  Utf8Lines lines;
  for (;;) {
    ssize_t n = ::read(in.Get(), buffer.get(), kPiece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return session.Failed("cannot read the report back from " + from + ": " + ReasonText(errno));
    if (n == 0) break;
    std::string_view piece(buffer.get(), static_cast<size_t>(n));
    if (!(utf8 ? sink(lines.Convert(piece)) : sink(piece))) return;
  }
  if (utf8) sink(lines.Finish());
}

}  // namespace

std::string Utf8Lines::Convert(std::string_view piece) {
  std::string out;
  if (cr_ && !piece.empty()) {
    cr_ = false;
    if (piece.front() == control::kLineFeed) {
      out += control::kLineFeed;
      piece.remove_prefix(1);
    } else {
      out += Cp437ToUtf8("\r");
    }
  }
  for (;;) {
    size_t end = piece.find(control::kCrLf);
    if (end == std::string_view::npos) break;
    out += Cp437ToUtf8(piece.substr(0, end));
    out += control::kLineFeed;
    piece.remove_prefix(end + control::kCrLf.size());
  }
  // A CR at the end of the piece may be half of a line end.
  if (!piece.empty() && piece.back() == control::kCarriageReturn) {
    cr_ = true;
    piece.remove_suffix(1);
  }
  return out + Cp437ToUtf8(piece);
}

std::string Utf8Lines::Finish() {
  bool cr = cr_;
  cr_ = false;
  return cr ? Cp437ToUtf8("\r") : std::string();
}

void Deliver(Session& session, const Request& request, const std::string& report) {
  if (request.output == "-") return Copy(session, report, request.utf8, StreamSink(session, 1, "standard output"));
  if (!request.output.empty() && IsStream(request.output)) {
    Fd out(::open(request.output.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!out.IsOpen()) return session.Failed("cannot open " + request.output + ": " + ReasonText(errno));
    return Copy(session, report, request.utf8, StreamSink(session, out.Get(), request.output));
  }
  // A file: made by the writer that makes GLIMMON.TXT, and so by its rules.
  StageScope scope(stage::kReportWriter);
  session.InFolder(request.output.starts_with('/') ? std::string() : CurrentFolderText());
  TextWriter out(request.output.empty() ? std::string(kReportFile) : request.output);
  int failures = session.Failures();
  Copy(session, report, request.utf8, [&](std::string_view bytes) {
    out.Write(bytes);
    return session.Failures() == failures;
  });
  if (session.Failures() == failures) out.Close();
}

}  // namespace glimmon::batch
