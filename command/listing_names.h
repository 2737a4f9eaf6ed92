// Turning Linux names (bytes, usually UTF-8) into code page 437 text that is
// safe to put into a listing line.
#pragma once
#include <string>
#include <string_view>

namespace glimmon::command {

// Every character code page 437 holds becomes its byte; every other
// character, every invalid byte sequence, every control character and the
// backslash becomes "?". The result never holds CR, LF or a backslash.
void AppendCp437(std::string& out, std::string_view name);
std::string ToCp437(std::string_view name);

// A DOS path for a message: as ToCp437, but its backslashes stay.
std::string PathToCp437(std::string_view path);

// The code page 437 byte of a code point, or 0 when the code page lacks it
// or it must not appear in a listing (controls, backslash).
unsigned char Cp437Byte(long code_point);

// Decodes one UTF-8 character from `text` at `pos`. Returns the code point
// and advances `pos`; an invalid sequence (its maximal invalid part) yields
// -1 and is skipped as a whole.
long NextCodePoint(std::string_view text, size_t& pos);

}  // namespace glimmon::command
