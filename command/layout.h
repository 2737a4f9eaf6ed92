// The lines of a DIR listing, column by column. Every line ends in CR LF.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "command/clock.h"

namespace glimmon::command {

inline constexpr std::string_view kEol = "\r\n";

// Byte sums: a few sparse files already pass 2^64 bytes, and no digit of a
// sum may be lost.
using ByteCount = unsigned __int128;

// `value` as plain digits, right-aligned in `width` columns; wider numbers
// keep every digit and run on to the right.
void AppendNumber(std::string& out, ByteCount value, size_t width);

// An entry line: name part (columns 1-8), extension (10-12), size or <DIR>
// (13-22), date mm-dd-yy (24-31) and time with its colon in column 36.
// Sizes of more than ten digits are written in K, M, G or T.
void AppendEntry(std::string& out, std::string_view name, std::string_view ext, bool is_dir,
                 uint64_t size, const LocalTime& when);

// "<files> file(s) <bytes> bytes" with the count in columns 1-9 and the byte
// count in columns 19-28.
void AppendSummary(std::string& out, uint64_t files, ByteCount bytes);

// "<bytes> bytes free", the byte count in the summary's byte columns.
void AppendFree(std::string& out, uint64_t bytes);

// " Directory of X:\PATH" where `path` is the header text after the backslash.
void AppendHeader(std::string& out, char drive, std::string_view path);

}  // namespace glimmon::command
