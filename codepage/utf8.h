// UTF-8, the encoding of Linux names and of the terminal.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace glimmon {

// Appends `code_point` to `out` encoded as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

// One character decoded from the start of a text.
struct Utf8Char {
  enum Status {
    kValid,
    kInvalid,     // no character: skip `length` bytes, the maximal invalid part
    kIncomplete,  // the text ends inside a character that may still be valid
  };
  Status status;
  char32_t code_point;  // when valid
  size_t length;        // bytes taken (at least 1 unless the text is empty)
};

// Only the shortest form of a code point up to U+10FFFF that is no surrogate
// is valid. `text` must not be empty.
Utf8Char DecodeUtf8(std::string_view text);

}  // namespace glimmon
