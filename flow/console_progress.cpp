/*
 * Shows a run's progress on the console as indented rows, one for each stage. ListingStarted must
 * come first: it remembers where the cursor stands after its label, and DirectoriesListed returns
 * there to write each new count over the last. The later stages write on from wherever the cursor
 * was left, so each ends the row before it begins its own. Messages meant to stand out are in
 * bright white, and the colour is set back to white after them.
 */
#include "flow/console_progress.h"

#include "flow/numbers.h"
#include "flow/progress_rows.h"

namespace glimmon {
namespace {

constexpr std::string_view kIndent = "       ";

std::string Indented(std::string_view label) { return std::string(kIndent) + std::string(label); }

}  // namespace

void ConsoleProgress::ListingStarted() {
  con_.Clear();
  con_.Line();
  con_.Colour(colour::kBrightWhite);
  con_.Line("NOTE: `Reading directories' can take more than a minute on a large hard disk.");
  con_.Colour(colour::kWhite);
  con_.Line();
  con_.Text(Indented(progress_row::kReading) + " ");
  // Taken after the label and its blank are written, so a count never covers them.
  row_ = con_.Row();
  col_ = con_.Col();
}

void ConsoleProgress::DirectoriesListed(int64_t count) {
  con_.Locate(row_, col_);
  con_.Text(NumberItem(count));
  con_.Flush();  // while the command runs nothing else brings it to the terminal
}

void ConsoleProgress::ListingWhole(int64_t unread) {
  // With nothing unread the row stays as it is; otherwise the note follows the count on the same
  // row.
  if (unread == 0) return;
  con_.Colour(colour::kBrightWhite);
  std::string text = " ";
  text.append(progress_row::Unread(unread));
  con_.Text(text);
  con_.Colour(colour::kWhite);
}

void ConsoleProgress::ListingNotComplete(const std::string& drive) {
  con_.LineEnd();
  con_.Colour(colour::kBrightWhite);
  con_.Line("The listing of " + drive + " did not complete, so no report was written.");
  con_.Colour(colour::kWhite);
}

// The table was built while the listing was written: both rows show their
// final count at once.
void ConsoleProgress::BranchesBuilt(int64_t count) {
  con_.Line();
  con_.Text(Indented(progress_row::kCounting));
  // With a count of zero both rows show their labels alone.
  if (count > 0) con_.Text(NumberItem(count));
  con_.LineEnd();
  con_.Text(Indented(progress_row::kBuilding));
  if (count > 0) con_.Text(NumberItem(count));
}

void ConsoleProgress::RefiningTree() {
  con_.LineEnd();
  // The row is left open; the next stage's LineEnd closes it.
  con_.Text(Indented(progress_row::kRefining));
}

void ConsoleProgress::WritingReport() {
  con_.LineEnd();
  con_.Text(Indented(progress_row::Writing()));
}

void ConsoleProgress::ReportWritten() {
  con_.LineEnd();
  con_.Line();
  con_.Colour(colour::kBrightWhite);
  con_.Line("Finished!");
  con_.Colour(colour::kWhite);
}

// The user must not take an earlier run's file for this tree.
void ConsoleProgress::ReportNotWritten(const std::string& failure) {
  con_.LineEnd();
  con_.Colour(colour::kBrightWhite);
  // The full stop is added here, so `failure` comes without one.
  con_.Line(std::string("The report ") + kReportFile + " was not written: " + failure + ".");
  con_.Line(std::string("Any earlier ") + kReportFile + " was left as it was.");
  con_.Colour(colour::kWhite);
}

}  // namespace glimmon
