#include "tree/capture.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "dirlisting/reader.h"
#include "flow/flow.h"
#include "platform/follow.h"
#include "tree/builder.h"

namespace glimmon {
namespace {

// Follows the work file while the interpreter writes it: its lines go
// through the building pass at once, and the front-end is told the
// directories listed so far.
class ListingWatch : public CommandWatch {
 public:
  explicit ListingWatch(Glimmon& g) : g_(g) {}

  void Started() override {
    g_.ListingFlaw = ListingFault::kNone;
    file_.Restart();
    builder_.emplace(g_);
    g_.UnreadDirectories = 0;
  }
  void Running(bool ended) override {
    if (!builder_) return;
    // A failure of the building pass is the parser's, one of the file the
    // listing's.
    auto feed = [&](std::string_view lines) {
      StageScope scope(stage::kListingParser);
      builder_->Lines(lines);
    };
    if (ended) {
      file_.ReadRest(feed);
      StageScope scope(stage::kListingParser);
      builder_->Finish();
    } else {
      file_.ReadLines(feed);
    }
    Show(builder_->Rows(), ended);
  }
  // The work file's growth: its lines are parsed as they come, so that
  // little is left to parse once the interpreter has ended.
  int NewsFd() override { return file_.GrowthFd(); }
  void ErrorLine(std::string_view line) override {
    if (dirlisting::UnreadableOf(line)) ++g_.UnreadDirectories;
  }
  // An exit status of 0 proves nothing of a foreign interpreter, and a
  // listing cut short would show part of the drive as the whole.
  void Verify() override {
    g_.ListingFlaw = !builder_ || builder_->LinesRead() == 0 ? ListingFault::kNothing
                     : builder_->Rows() == 0                 ? ListingFault::kNoDirectory
                     : !builder_->EndsWithClosingSummary()   ? ListingFault::kNoClosingSummary
                                                             : ListingFault::kNone;
    if (g_.ListingFlaw != ListingFault::kNone)
      Raise(kInputPastEnd, ListingFaultText(g_.ListingFlaw, "drive " + g_.DriveSpec));
  }

 private:
  // The count as often as the watch's interval, however often lines come.
  void Show(int64_t count, bool ended) {
    if (count == shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!ended && now < next_show_) return;
    next_show_ = now + std::chrono::milliseconds(kWatchIntervalMs);
    shown_ = count;
    g_.progress.DirectoriesListed(count);
  }

  Glimmon& g_;
  int64_t shown_ = -1;
  std::chrono::steady_clock::time_point next_show_{};
  GrowingFile file_{kWorkFile};
  std::optional<ListingBuilder> builder_;
};

}  // namespace

std::string ListingFaultText(ListingFault fault, const std::string& listed) {
  switch (fault) {
    case ListingFault::kNothing:
      return "the interpreter wrote no listing of " + listed;
    case ListingFault::kNoDirectory:
      return "the listing of " + listed + " holds no directory";
    case ListingFault::kNoClosingSummary:
      return "the listing of " + listed + " is cut short: its closing summary is missing";
    case ListingFault::kNone:
      break;
  }
  return "the listing of " + listed + " is whole";
}

void CaptureListing(Glimmon& g) {
  StageScope scope(stage::kListingCapture);
  g.progress.ListingStarted();
  // Every directory of the drive from its root, one entry a line, unsorted,
  // hidden and system files included, in the full format with headers and
  // summaries, names as they are.
  ListingWatch watch(g);
  g.ListingIncomplete = !g.machine.interpreter.RunInto(
      "DIR " + g.DriveSpec + "\\*.* /-p /-w /a /-o /s /-b /-l", kWorkFile, &watch);
  if (g.ListingIncomplete) {
    // The failure has been reported; what it left is not parsed.
    g.DirectoryCount = 0;
    g.progress.ListingNotComplete(g.DriveSpec);
    return;
  }
  g.progress.ListingWhole(g.UnreadDirectories);
}

}  // namespace glimmon
