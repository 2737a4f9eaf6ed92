// ASCII letters, whatever the locale: DOS command words and switches.
#pragma once
#include <string>
#include <string_view>

namespace glimmon {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

}  // namespace glimmon
