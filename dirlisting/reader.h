// The lines of a recursive DIR listing, as a reader tells them apart: the
// building pass asks these functions, and only these, what a line is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace glimmon::dirlisting {

// A directory header, the volume line and the serial-number line carry a
// name or a label from the disk. They are told by how the line starts
// (after leading blanks), and such a line is nothing else, so no directory
// name or label can pose as another kind of line.
enum class Kind { kHeader, kVolume, kSerial, kOther };
Kind KindOf(std::string_view line);

// The rules for the other lines, which may meet several of them at once.
// A file entry has the colon of its time at character 36 and no "<DIR>".
bool IsFileEntry(std::string_view line);
bool IsSummary(std::string_view line);     // holds "file(s)"
bool IsGrandTotal(std::string_view line);  // holds "Total files listed:"
bool IsFreeLine(std::string_view line);    // holds "bytes free"

// The entry lines and empty lines that a block of whole lines (line ends
// included) starts with, told by the entry line's fixed columns and one
// look at its bytes: each is empty or ends in CR LF right after the
// entry's last column, is kOther to KindOf, holds no 'f' (so meets none
// of the rules above but IsFileEntry) and is a file entry or not by
// IsFileEntry. The run ends before the first line not so told, which
// KindOf and the rules must then tell. Most lines of a listing are in
// such runs.
struct EntryRun {
  size_t bytes = 0;  // the lines', line ends included
  int64_t lines = 0, files = 0;
};
EntryRun EntriesAt(std::string_view block);

// A header's depth before the root's correction: its number of backslashes.
int Backslashes(std::string_view header);
// The branch name: the text after the header's last backslash; empty when
// the line holds none.
std::string_view BranchName(std::string_view header);

// The byte count of a summary line: characters 19 to 28 as they stand
// (blanks included, what there is of them on a short line), and beyond 28
// as long as the digits run, so a count of any width keeps every digit.
std::string_view SummaryBytes(std::string_view line);

// A stderr line that names a directory that could not be read: its DOS
// path ("C:\A\B") and the reason from ": " on (empty when the line gives
// none). Any other line is none of these.
struct Unreadable {
  std::string_view path, reason;
};
std::optional<Unreadable> UnreadableOf(std::string_view line);

}  // namespace glimmon::dirlisting
