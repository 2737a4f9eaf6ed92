// The building pass of the parser, one line at a time, so that it runs
// behind the interpreter while it writes the listing.
#pragma once
#include <cstdint>
#include <string_view>

#include "model/glimmon.h"

namespace glimmon {

class ListingBuilder {
 public:
  // Starts an empty table that grows by a row for each header;
  // DirectoryCount follows it.
  explicit ListingBuilder(Glimmon& g);
  // One line of the listing, its line end removed. Once the table could
  // not grow (that was reported), the lines after it change nothing.
  void Line(std::string_view line);
  // A block of whole lines as GrowingFile hands them, line ends included.
  void Lines(std::string_view block);
  // The end of the listing.
  void Finish();
  int64_t Rows() const { return row_; }  // headers placed so far
  int64_t LinesRead() const { return lines_; }
  // The lines so far end with the closing summary that a whole listing
  // ends with: the grand total, the drive's summary and the free space
  // (blank lines may follow). A listing cut anywhere before its last line
  // lacks it.
  bool EndsWithClosingSummary() const { return closing_ == kClosingLines; }

 private:
  void OpenRow(std::string_view header);
  void FollowClosingSummary(std::string_view line, bool grand_total);

  static constexpr int kClosingLines = 3;

  Glimmon& g_;
  int64_t row_ = 0;  // the current row: headers read so far
  int depth_ = 0;
  int64_t directory_files_ = 0, drive_files_ = 0;
  bool totals_next_ = false;  // the line after the grand total holds the drive's totals
  bool failed_ = false;       // the table could not grow
  int64_t lines_ = 0;
  int closing_ = 0;  // lines of the closing summary that the latest lines were
};

}  // namespace glimmon
