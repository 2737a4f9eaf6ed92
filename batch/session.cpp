#include "batch/session.h"

#include <unistd.h>

#include <optional>

#include "flow/flow.h"
#include "flow/progress_rows.h"
#include "flow/stages.h"
#include "codepage/cp437.h"
#include "dirlisting/reader.h"
#include "fd/fd.h"
#include "tree/capture.h"

namespace glimmon::batch {
namespace {

constexpr auto kProgressPeriod = std::chrono::milliseconds(200);

// Nothing prints in a run without a terminal; a print would be a fault.
class NoPrinterPort : public PrinterPort {
 public:
  void Send(std::string_view) override { Raise(kDeviceUnavailable, "no printer in a run without a terminal"); }
};

// "create X: reason" reads "cannot create X: reason".
std::string Readable(std::string detail) {
  for (std::string_view verb : {"open ", "create ", "write ", "read ", "delete ", "replace "})
    if (detail.starts_with(verb)) return "cannot " + detail;
  return detail;
}

}  // namespace

Stderr::Stderr() : terminal_(::isatty(2) == 1) {}

// A standard error that cannot be written leaves nowhere to say so.
void Stderr::Put(std::string_view bytes) { WriteAll(2, bytes); }

void Stderr::Progress(std::string_view text) {
  if (!terminal_) return;
  // Back to the line's start and over the previous text, blanks after a
  // shorter one: no terminal control sequences needed.
  std::string out = "\r";
  out += text;
  if (text.size() < shown_) out.append(shown_ - text.size(), ' ');
  shown_ = text.size();
  Put(out);
}

void Stderr::ClearProgress() {
  if (!terminal_ || shown_ == 0) return;
  std::string out = "\r";
  out.append(shown_, ' ').push_back('\r');
  Put(out);
  shown_ = 0;
}

void Stderr::Line(std::string_view text) {
  ClearProgress();
  Put("glimmon: " + std::string(text) + "\n");
}

// The rows as the console composes them, without its indent and trailing blank.
void StderrProgress::ListingStarted() {
  listed_ = std::string(progress_row::kReading) + " ";
  Show(listed_, false);
}

void StderrProgress::DirectoriesListed(int64_t count) {
  listed_ = std::string(progress_row::kReading) + " " + NumberItem(count);
  Show(listed_, true);
}

void StderrProgress::ListingWhole(int64_t unread) {
  if (unread == 0) return;
  listed_ += ' ';
  listed_ += progress_row::Unread(unread);
  Show(listed_, false);
}

void StderrProgress::BranchesBuilt(int64_t count) {
  std::string number = count > 0 ? NumberItem(count) : "";
  Show(std::string(progress_row::kCounting) + number, false);
  Show(std::string(progress_row::kBuilding) + number, false);
}

void StderrProgress::RefiningTree() { Show(std::string(progress_row::kRefining), false); }
void StderrProgress::WritingReport() { Show(progress_row::Writing(), false); }

// A new count comes at the listing watch's pace and is shown at once; the
// other rows come in bursts, and one shown less than a period after the
// last is passed over.
void StderrProgress::Show(std::string row, bool urgent) {
  if (!err_.IsTerminal()) return;
  auto now = std::chrono::steady_clock::now();
  if (!urgent && now < next_) return;
  next_ = now + kProgressPeriod;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  err_.Progress(row);
}

Session::Session(Stderr& err, std::string what, std::string root)
    : err_(err), what_(std::move(what)), root_(std::move(root)), printer_(std::make_unique<NoPrinterPort>()) {
  ArmRecovery([this](int error, int stage) { return Recover(error, stage); });
  interpreter_.ListenToErrors([this](std::string_view line) { InterpreterError(line); });
}

// glimmon-command reports each directory it cannot read on a line of its
// own (and still lists it, empty): the report is then incomplete. The DOS
// path is written as the folder's own path.
void Session::InterpreterError(std::string_view line) {
  std::optional<dirlisting::Unreadable> unread = dirlisting::UnreadableOf(line);
  if (!unread) return;  // not a failure the protocol names
  std::string_view dos = unread->path, why = unread->reason;
  if (dos.size() >= 2 && dos[1] == ':') dos.remove_prefix(2);
  std::string path = root_;
  for (char c : Cp437ToUtf8(dos)) {
    if (c != '\\') {
      path += c;
    } else if (path.empty() || path.back() != '/') {
      path += '/';
    }
  }
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  Failed("cannot read directory " + path + std::string(why));
}

Session::~Session() {
  ArmRecovery({});
  err_.ClearProgress();
}

void Session::Failed(std::string_view line) {
  ++failures_;
  if (line == last_) return;
  last_ = std::string(line);
  err_.Line(line);
}

// Every failure is skipped: the stages go on as the interactive run does
// after its generic report, and the run ends as incomplete.
RecoveryAction Session::Recover(int error, int stage) {
  const RuntimeError* failure = FailureInRecovery();
  std::string detail = failure ? Readable(failure->what()) : "error " + std::to_string(error);
  // A listing that is not whole is said in words that name the folder,
  // whatever the interpreter reported before.
  if (stage == stage::kListingCapture && g_.ListingFlaw != ListingFault::kNone) {
    Failed(ListingFaultText(g_.ListingFlaw, what_));
    return RecoveryAction::Skip;
  }
  // A write to a file that could not be created, and a read past the end
  // of one that could not be read, follow a failure already on stderr.
  if ((error == kBadFileNumber || error == kInputPastEnd) && failures_ > 0) return RecoveryAction::Skip;
  // A work file that cannot be read fails every pass over it: the first
  // failure says it.
  if (stage == stage::kListingParser && parse_failed_) {
    ++failures_;
    return RecoveryAction::Skip;
  }
  switch (stage) {
    case stage::kListingCapture:
      detail += " (listing " + what_ + ")";
      break;
    case stage::kListingParser:
      parse_failed_ = true;
      detail += " (reading the listing of " + what_ + ")";
      break;
    case stage::kReportWriter:
      if (!folder_.empty()) detail += " (in " + folder_ + ")";
      break;
    default:
      break;
  }
  Failed(detail);
  return RecoveryAction::Skip;
}

}  // namespace glimmon::batch
