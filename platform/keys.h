// Terminal input bytes to DOS keys, decoded in one table-driven place.
// The decoder is pure: the caller owns the byte buffer and the clock and
// says whether the escape delay has passed since the last byte arrived, so
// a lone ESC can be told from the start of a cursor key's sequence.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/display.h"

namespace glimmon {

// How long a lone ESC waits for the rest of a sequence before it counts as
// the ESC key.
inline constexpr int kEscapeDelayMs = 50;

// DOS scan codes beyond the cursor keys of display.h.
namespace scan {
inline constexpr char kInsert = 82, kDelete = 83, kF1 = 59, kF10 = 68, kF11 = 133,
                      kF12 = 134;
}

enum class KeyMatch {
  kComplete,  // `key` is the next key; it took `length` bytes
  kNotThis,   // the first `length` bytes are no key the program reads: drop them
  kPartial,   // the bytes so far begin a key: wait for more (or the delay)
};

struct DecodedKey {
  KeyMatch match;
  Key key;            // set for kComplete
  size_t length = 0;  // bytes used, for kComplete and kNotThis
};

// Decodes the first key in `input`. `delay_passed` says that no byte has
// arrived for kEscapeDelayMs: a sequence still unfinished then is taken
// apart (its ESC becomes the ESC key) instead of waited for. ESC and a
// character that came with it are one key, the terminal's Alt: Alt with a
// letter or digit reads as its DOS extended key, with anything else as no
// key. Empty input is kPartial.
DecodedKey DecodeKey(std::string_view input, bool delay_passed);

}  // namespace glimmon
