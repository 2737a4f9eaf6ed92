/*
 * Builds the lines of a directory listing, each appended to a string the caller owns and laid out
 * by the column constants of layout.h. Numbers are made backwards from the end of a stack buffer
 * and then padded on the left, so a wide one runs on to the right and loses no digit. Entry lines
 * go through PutEntry, which fills a line of fixed size in place; the others are pieced together
 * around the marks a reader looks for. No state is kept between calls, so the order of the lines
 * is the caller's.
 */
#include "dirlisting/layout.h"
#include "dirlisting/entry_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace glimmon::dirlisting {
namespace {

using line_parts::Digits;
using line_parts::kPairs;

// 9 + 1 + 7 + 1 = 18.
static_assert(kSummaryFilesWidth + 1 + kSummaryMark.size() + 1 == kSummaryBytesAt,
              "the byte count starts where the summary's words end");
// kSizeEnd is one past the last digit, so column 22 stays blank between the size and the date at
// 23.
static_assert(kDirAt + kDirMark.size() <= kSizeEnd && kSizeEnd < kDateAt);
static_assert(kDateAt + 8 < kHourAt && kHourAt + 2 == kTimeColonAt && kTimeColonAt + 1 == kMinuteAt);
static_assert(kMinuteAt + 2 == kNoonAt && kNoonAt + 1 == kEntryWidth);
// The date takes columns 23 to 30; the text from kMinutes then fills 31 to 38, its two leading
// blanks putting the hour at 33.
static_assert(kDateAt + 8 + 2 == kHourAt && kDateAt + 8 + 8 == kEntryWidth, "the tables' texts fill these columns");

// The digits of `value` into the end of a buffer; returns where they start.
char* DigitsOf(char* end, ByteCount value) {
  // A 128-bit division is a library call: sums that fit in 64 bits (all
  // but a few sparse files' ones) take the plain division.
  return value <= UINT64_MAX ? Digits(end, static_cast<uint64_t>(value)) : Digits(end, value);
}

// `value` right-aligned in `width` columns at `at`, wider ones running
// on; returns the end.
char* PutNumber(char* at, ByteCount value, size_t width) {
  // The largest 128-bit value has 39 digits.
  char buf[40];
  char* end = buf + sizeof buf;
  const char* start = DigitsOf(end, value);
  const size_t len = static_cast<size_t>(end - start);
  if (len < width) {
    std::memset(at, ' ', width - len);
    at += width - len;
  }
  std::memcpy(at, start, len);
  return at + len;
}

}  // namespace

void AppendNumber(std::string& out, ByteCount value, size_t width) {
  char buf[40];
  char* end = buf + sizeof buf;
  const char* start = DigitsOf(end, value);
  size_t len = static_cast<size_t>(end - start);
  // The test also keeps the unsigned width - len from wrapping round for a number wider than its
  // column.
  if (len < width) out.append(width - len, ' ');
  out.append(start, len);
}

void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, EntryStamp when) {
  // PutEntry reads eight and four bytes whatever the lengths say, so short names are first copied
  // into buffers of that size.
  char n[8] = {}, e[4] = {};
  const size_t name_len = std::min(name.size(), kNameWidth), ext_len = std::min(ext.size(), kExtWidth);
  std::memcpy(n, name.data(), name_len);
  std::memcpy(e, ext.data(), ext_len);
  const size_t at = out.size();
  // The pointer is taken after the resize, which may move the string's storage.
  out.resize(at + kEntryLineSize);
  PutEntry(out.data() + at, n, name_len, e, ext_len, is_dir, size, when);
}

void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, const EntryTime& when) {
  // The stamp indexes the tables in entry_line.h, so only fields in range may go into it: 23:59
  // gives 1439, the last minute there.
  const bool valid = when.month >= 1 && when.month <= 12 && when.day >= 1 && when.day <= 31 &&
                     when.hour >= 0 && when.hour < 24 && when.minute >= 0 && when.minute < 60;
  if (valid) {
    AppendEntry(out, name, ext, is_dir, size,
                EntryStamp{DateCode(when.year, when.month, when.day), static_cast<uint16_t>(when.hour * 60 + when.minute)});
    return;
  }
  // A zero stamp is a valid index and lays down name, size, dashes and colon; the fields are then
  // written over.
  AppendEntry(out, name, ext, is_dir, size, EntryStamp{0, 0});
  // Fields out of range still fill their columns, digit by digit.
  char* line = out.data() + out.size() - kEntryLineSize;
  auto two = [&](size_t at, int v, char pad) {
    // Brings negative values into 0 to 99 too: -5 becomes 95.
    v = ((v % 100) + 100) % 100;
    line[at] = v >= 10 ? kPairs[2 * static_cast<size_t>(v)] : pad;
    line[at + 1] = kPairs[2 * static_cast<size_t>(v) + 1];
  };
  two(kDateAt, when.month, '0');
  two(kDateAt + 3, when.day, '0');
  two(kDateAt + 6, when.year, '0');
  line[kHourAt - 2] = line[kHourAt - 1] = ' ';
  two(kHourAt, when.hour % 12 == 0 ? 12 : when.hour % 12, ' ');
  two(kMinuteAt, when.minute, '0');
  line[kNoonAt] = when.hour < 12 ? 'a' : 'p';
}

void AppendSummary(std::string& out, uint64_t files, ByteCount bytes) {
  // In a buffer of its own and appended once: every directory has one.
  char line[128];
  // The buffer holds the widest line: 20 digits of files, 39 of bytes and 17 other characters make
  // 76.
  char* at = PutNumber(line, files, kSummaryFilesWidth);
  *at++ = ' ';
  std::memcpy(at, kSummaryMark.data(), kSummaryMark.size());
  at += kSummaryMark.size();
  *at++ = ' ';
  at = PutNumber(at, bytes, kSummaryBytesWidth);
  static constexpr std::string_view kBytes = " bytes";
  std::memcpy(at, kBytes.data(), kBytes.size());
  at += kBytes.size();
  std::memcpy(at, kEol.data(), kEol.size());
  at += kEol.size();
  out.append(line, static_cast<size_t>(at - line));
}

void AppendGrandTotalHeading(std::string& out) {
  out.append(5, ' ');
  out.append(kGrandTotalMark);
  out.append(kEol);
}

void AppendFree(std::string& out, uint64_t bytes) {
  // Blanks stand in for the file count, so the free bytes line up under the summaries' byte
  // counts.
  out.append(kSummaryBytesAt, ' ');
  AppendNumber(out, bytes, kSummaryBytesWidth);
  out.push_back(' ');
  out.append(kFreeMark);
  out.append(kEol);
}

void AppendHeader(std::string& out, char drive, std::string_view path) {
  out.push_back(' ');
  out.append(kHeaderMark);
  out.push_back(' ');
  out.push_back(drive);
  out.append(":\\");
  out.append(path);
  out.append(kEol);
}

void AppendVolumeLines(std::string& out, char drive, std::string_view label, uint32_t serial) {
  out.push_back(' ');
  out.append(kVolumeMark);
  out.append(" drive ");
  out.push_back(drive);
  if (label.empty()) {
    out.append(" has no label");
  } else {
    out.append(" is ");
    out.append(label);
  }
  out.append(kEol);
  static const char kHex[] = "0123456789ABCDEF";
  out.push_back(' ');
  out.append(kSerialMark);
  out.append(" Number is ");
  // Highest four bits first, with the dash after the fourth digit: 0x1234ABCD gives 1234-ABCD.
  for (int i = 7; i >= 0; --i) {
    out.push_back(kHex[(serial >> (4 * i)) & 0xF]);
    if (i == 4) out.push_back('-');
  }
  out.append(kEol);
}

void AppendUnreadable(std::string& out, char drive, std::string_view path, std::string_view reason) {
  out.append(kUnreadableMark);
  out.push_back(drive);
  out.append(":\\");
  out.append(path);
  out.append(": ");
  // UnreadableOf splits at the last colon and blank, so a reason must hold no such pair itself.
  out.append(reason);
}

}  // namespace glimmon::dirlisting
