#include "tree/builder.h"

#include <string>

#include "dirlisting/layout.h"
#include "dirlisting/reader.h"
#include "model/branch_table.h"
#include "platform/files.h"

namespace glimmon {

using dirlisting::Kind;

ListingBuilder::ListingBuilder(Glimmon& g) : g_(g) {
  g_.DirectoryCount = 0;
  branch::CreateTable(g_, 0);
}

void ListingBuilder::OpenRow(std::string_view header) {
  directory_files_ = 0;
  depth_ = dirlisting::Backslashes(header);
  if (depth_ >= 1) g_.BranchTable.SetAt(row_, branch::kName, dirlisting::BranchName(header));
  if (row_ == 1) {  // the root: depth 0, named after the drive
    depth_ = 0;
    g_.BranchTable.SetAt(row_, branch::kName, g_.DriveSpec + "\\");
  }
  branch::SetDepth(g_, row_, depth_);
}

// Only right after the grand total do the closing lines cost a look.
void ListingBuilder::FollowClosingSummary(std::string_view line, bool grand_total) {
  if (closing_ == kClosingLines && line.find_first_not_of(' ') == std::string_view::npos) return;
  if (closing_ == 1 && dirlisting::IsSummary(line)) {
    closing_ = 2;
  } else if (closing_ == 2 && dirlisting::IsFreeLine(line)) {
    closing_ = kClosingLines;
  } else {
    closing_ = grand_total ? 1 : 0;
  }
}

void ListingBuilder::Line(std::string_view line) {
  ++lines_;
  const Kind kind = dirlisting::KindOf(line);
  // Both marks of a summary hold an 'f', which most entry lines lack: one
  // search then rules out both.
  static_assert(dirlisting::kSummaryMark.find('f') != std::string_view::npos &&
                dirlisting::kGrandTotalMark.find('f') != std::string_view::npos);
  const bool may_sum = line.find('f') != std::string_view::npos;
  // A header that holds the mark names a directory, not the grand total.
  const bool grand_total = kind == Kind::kOther && may_sum && dirlisting::IsGrandTotal(line);
  FollowClosingSummary(line, grand_total);
  if (failed_) return;
  if (totals_next_) {
    // The drive's summary follows the grand total at once and meets no
    // rule itself.
    totals_next_ = false;
    branch::SetCounts(g_, 0, dirlisting::SummaryBytes(line), drive_files_);
    return;
  }
  TextTable& table = g_.BranchTable;
  switch (kind) {
    case Kind::kVolume:
      table.Set(0, branch::kVolumeLine, line);  // a later one replaces it
      return;
    case Kind::kSerial:
      table.Set(0, branch::kSerialLine, line);
      return;
    case Kind::kHeader:
      table.Resize(static_cast<double>(row_ + 1));
      if (table.LastRow() != row_ + 1) {
        failed_ = true;  // reported; the pass ends as for a table that could not be made
        return;
      }
      g_.Depths.resize(static_cast<size_t>(row_) + 2, 0);
      g_.DirectoryCount = row_ + 1;
      if (row_ == 0) table.Set(1, branch::kSize, branch::kEmptySizeField);
      row_ += 1;
      OpenRow(line);
      return;
    case Kind::kOther:
      break;
  }
  if (dirlisting::IsFileEntry(line)) {
    ++directory_files_;
    ++drive_files_;
  }
  if (may_sum && dirlisting::IsSummary(line)) branch::SetCounts(g_, row_, dirlisting::SummaryBytes(line), directory_files_);
  if (grand_total) totals_next_ = true;
}

void ListingBuilder::Lines(std::string_view block) {
  while (!block.empty()) {
    // Outside the closing summary (the drive's totals are within it),
    // entries and empty lines only count files, and they come in runs:
    // most lines never reach Line.
    if (closing_ == 0) {
      const dirlisting::EntryRun run = dirlisting::EntriesAt(block);
      lines_ += run.lines;
      if (!failed_) {
        directory_files_ += run.files;
        drive_files_ += run.files;
      }
      block.remove_prefix(run.bytes);
      if (block.empty()) return;
    }
    Line(NextLine(block));
  }
}

void ListingBuilder::Finish() {
  // A listing that ends at its grand total leaves the drive's bytes blank.
  if (totals_next_) branch::SetCounts(g_, 0, "", drive_files_);
  totals_next_ = false;
  if (failed_) {
    g_.DirectoryCount = 0;
    branch::CreateTable(g_, 0);
  }
}

}  // namespace glimmon
