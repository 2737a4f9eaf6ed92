// Where the screen model is shown and keys come from. The program uses the
// terminal (ncursesw); in-process tests use a null display and scripted keys.
#pragma once
#include <string>

#include "platform/screen.h"

namespace glimmon {

// A key as the program reads it: empty (no key), one character for an
// ordinary key (Enter 13, ESC 27), or NUL followed by the scan code for an
// extended key.
using Key = std::string;

namespace scan {
inline constexpr char kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
                      kEnd = 79, kDown = 80, kPgDn = 81;
}
inline Key ExtendedKey(char scan_code) { return Key{'\0', scan_code}; }

class Display {
 public:
  virtual ~Display() = default;
  // Mirrors the model; `urgent` draws now, otherwise at most ~25 times a
  // second so a fast stream of progress numbers never slows the program.
  virtual void Show(const Screen& screen, bool urgent) = 0;
  // The terminal bell (the speaker's fallback).
  virtual void Bell() {}
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Takes the next key, waiting at most `wait_ms` for one to arrive;
  // returns the empty key when none came.
  virtual Key Next(int wait_ms) = 0;
  // True when a key is waiting or arrives within `wait_ms`; the key stays
  // for the next Next().
  virtual bool Waiting(int wait_ms) = 0;
};

}  // namespace glimmon
