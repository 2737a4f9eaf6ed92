// The lines of a DIR listing, column by column, as glimmon-command writes
// them and glimmon reads them back. Every line ends in CR LF. The marks
// below are the words by which a reader tells the lines apart; the writers
// put them where the columns say.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glimmon::dirlisting {

inline constexpr std::string_view kEol = "\r\n";

// The marks, each the one spelling of its words.
inline constexpr std::string_view kHeaderMark = "Directory of";  // " Directory of X:\PATH"
inline constexpr std::string_view kVolumeMark = "Volume in";      // " Volume in drive X is LABEL"
inline constexpr std::string_view kSerialMark = "Volume Serial";  // " Volume Serial Number is XXXX-XXXX"
inline constexpr std::string_view kDirMark = "<DIR>";             // in a directory's entry line
inline constexpr std::string_view kSummaryMark = "file(s)";
inline constexpr std::string_view kGrandTotalMark = "Total files listed:";
inline constexpr std::string_view kFreeMark = "bytes free";
// On stderr, one line for each directory that could not be read:
// "Cannot read directory X:\PATH: reason". The directory is still listed,
// empty.
inline constexpr std::string_view kUnreadableMark = "Cannot read directory ";

// An entry line, counted from 0: name part (8 characters), extension at 9
// (3), size right-aligned up to 22 or <DIR> at 13, date mm-dd-yy at 23,
// hour at 33, the time's colon at 35, minutes at 36, a or p at 38.
inline constexpr size_t kNameWidth = 8, kExtAt = 9, kExtWidth = 3;
inline constexpr size_t kDirAt = 13, kSizeEnd = 22, kDateAt = 23;
inline constexpr size_t kHourAt = 33, kTimeColonAt = 35, kMinuteAt = 36, kNoonAt = 38;
inline constexpr size_t kEntryWidth = 39;  // without the line end
inline constexpr size_t kEntryLineSize = kEntryWidth + kEol.size();

// A summary line: the file count right-aligned in 9 characters, then the
// byte count right-aligned in the 10 from 18 on (wider ones run on).
inline constexpr size_t kSummaryFilesWidth = 9, kSummaryBytesAt = 18, kSummaryBytesWidth = 10;

// Byte sums: a few sparse files already pass 2^64 bytes, and no digit of a
// sum may be lost.
using ByteCount = unsigned __int128;

struct EntryTime {
  int year, month, day, hour, minute;  // month 1-12, hour 0-23
};

// An entry's date and time in the form its line is written from, cheap to
// keep for a day and reuse: `date` the year's last two digits times 512
// plus (month - 1) * 31 + day - 1, `minute` the minute of the day.
struct EntryStamp {
  uint16_t date;
  uint16_t minute;  // 0-1439
};
constexpr uint16_t DateCode(int year, int month, int day) {  // month 1-12, day 1-31
  return static_cast<uint16_t>((((year % 100) + 100) % 100) << 9 | ((month - 1) * 31 + day - 1));
}

// `value` as plain digits, right-aligned in `width` columns; wider numbers
// keep every digit and run on to the right.
void AppendNumber(std::string& out, ByteCount value, size_t width);

// An entry line. Sizes of more than ten digits are written in K, M, G or T.
void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, const EntryTime& when);
void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, EntryStamp when);

// The same line written into room of the writer's own: PutEntry in
// entry_line.h.

// "<files> file(s) <bytes> bytes".
void AppendSummary(std::string& out, uint64_t files, ByteCount bytes);

// The closing summary's heading, "     Total files listed:".
void AppendGrandTotalHeading(std::string& out);

// "<bytes> bytes free", the byte count in the summary's byte columns.
void AppendFree(std::string& out, uint64_t bytes);

// " Directory of X:\PATH" where `path` is the header text after the backslash.
void AppendHeader(std::string& out, char drive, std::string_view path);

// " Volume in drive X is LABEL", or "... has no label" for an empty one;
// then " Volume Serial Number is XXXX-XXXX".
void AppendVolumeLines(std::string& out, char drive, std::string_view label, uint32_t serial);

// The stderr line for a directory that could not be read, without its line
// end.
void AppendUnreadable(std::string& out, char drive, std::string_view path, std::string_view reason);

}  // namespace glimmon::dirlisting
