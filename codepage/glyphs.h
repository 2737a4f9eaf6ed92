// The characters GLIMMON draws (code page 437 bytes) and the control codes
// it writes, in one place for the screen, the report and the printer.
#pragma once
#include <cstddef>
#include <string_view>

namespace glimmon {

namespace glyph {
inline constexpr char kDoubleLine = '\xCD';  // ═ (205) the frame's and the report's rules
inline constexpr char kHorizontal = '\xC4';  // ─ (196) the tree's branches
inline constexpr char kCorner = '\xC0';      // └ (192) a last branch
inline constexpr char kTee = '\xC3';         // ├ (195) a branch with a later sibling
inline constexpr char kVertical = '\xB3';    // │ (179) a level passed through

// What a printer without the box characters is sent in their place.
inline constexpr char kDoubleLineAlternate = '=';
inline constexpr char kHorizontalAlternate = '-';
inline constexpr char kCornerAlternate = '+';
inline constexpr char kTeeAlternate = '|';
inline constexpr char kVerticalAlternate = '|';
}  // namespace glyph

// The report's double rules, under the title and at the end.
inline constexpr size_t kRuleLength = 76;

namespace control {
inline constexpr char kBell = '\x07';
inline constexpr char kBackspace = '\b';
inline constexpr char kLineFeed = '\n';
inline constexpr char kFormFeed = '\f';  // ejects the sheet
inline constexpr char kCarriageReturn = '\r';
inline constexpr char kEsc = '\x1b';
inline constexpr std::string_view kCrLf = "\r\n";  // the line end of DOS text
}  // namespace control

}  // namespace glimmon
