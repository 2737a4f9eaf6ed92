#include "platform/keys.h"

#include <string>

#include "codepage/cp437.h"
#include "codepage/utf8.h"

namespace glimmon {
namespace {

constexpr char kEsc = '\x1b';

struct KeySequence {
  std::string_view bytes;
  char scan;  // the DOS scan code the key reads as
};

// Every sequence a supported terminal sends for an extended key. No entry
// is a prefix of another, so the first match is the only one.
constexpr KeySequence kSequences[] = {
    // Cursor keys, xterm in normal cursor mode (also vt220, linux console).
    {"\x1b[A", scan::kUp}, {"\x1b[B", scan::kDown}, {"\x1b[C", scan::kRight},
    {"\x1b[D", scan::kLeft}, {"\x1b[H", scan::kHome}, {"\x1b[F", scan::kEnd},
    // The same keys in application cursor mode (SS3), as sent after the
    // terminfo "keypad transmit" string or by vt220 emulations.
    {"\x1bOA", scan::kUp}, {"\x1bOB", scan::kDown}, {"\x1bOC", scan::kRight},
    {"\x1bOD", scan::kLeft}, {"\x1bOH", scan::kHome}, {"\x1bOF", scan::kEnd},
    // The editing keypad, vt220 style: xterm, vt220 and the linux console.
    // vt220 calls Home and End "Find" and "Select".
    {"\x1b[1~", scan::kHome}, {"\x1b[2~", scan::kInsert}, {"\x1b[3~", scan::kDelete},
    {"\x1b[4~", scan::kEnd}, {"\x1b[5~", scan::kPgUp}, {"\x1b[6~", scan::kPgDn},
    // Home and End of rxvt-like terminals.
    {"\x1b[7~", scan::kHome}, {"\x1b[8~", scan::kEnd},
    // F1-F4: xterm (SS3), vt220 and rxvt (CSI n ~), linux console (CSI [ x,
    // which also sends F5 that way).
    {"\x1bOP", scan::kF1}, {"\x1bOQ", scan::kF1 + 1}, {"\x1bOR", scan::kF1 + 2},
    {"\x1bOS", scan::kF1 + 3},
    {"\x1b[11~", scan::kF1}, {"\x1b[12~", scan::kF1 + 1}, {"\x1b[13~", scan::kF1 + 2},
    {"\x1b[14~", scan::kF1 + 3},
    {"\x1b[[A", scan::kF1}, {"\x1b[[B", scan::kF1 + 1}, {"\x1b[[C", scan::kF1 + 2},
    {"\x1b[[D", scan::kF1 + 3}, {"\x1b[[E", scan::kF1 + 4},
    // F5-F12, common to all three; 16 and 22 are gaps in the vt220 numbering.
    {"\x1b[15~", scan::kF1 + 4}, {"\x1b[17~", scan::kF1 + 5}, {"\x1b[18~", scan::kF1 + 6},
    {"\x1b[19~", scan::kF1 + 7}, {"\x1b[20~", scan::kF1 + 8}, {"\x1b[21~", scan::kF10},
    {"\x1b[23~", scan::kF11}, {"\x1b[24~", scan::kF12},
};

const KeySequence* Find(std::string_view bytes) {
  for (const auto& entry : kSequences)
    if (entry.bytes == bytes) return &entry;
  return nullptr;
}

DecodedKey Complete(Key key, size_t length) { return {KeyMatch::kComplete, std::move(key), length}; }
DecodedKey NotThis(size_t length) { return {KeyMatch::kNotThis, {}, length}; }
DecodedKey Partial() { return {KeyMatch::kPartial, {}, 0}; }
// An unfinished sequence after the delay: the ESC was the ESC key, and what
// followed it is read afresh.
DecodedKey EscOrWait(bool delay_passed) { return delay_passed ? Complete("\x1b", 1) : Partial(); }

// A control sequence beyond the table: CSI, parameters (0x30-0x3F),
// intermediates (0x20-0x2F), one final byte (0x40-0x7E). `start` is where
// the parameters begin.
struct ControlSequence {
  enum { kComplete, kPartial, kMalformed } status;
  std::string_view params;
  char final_byte = 0;
  size_t length = 0;
};

ControlSequence ParseControl(std::string_view input, size_t start) {
  size_t i = start;
  while (i < input.size() && input[i] >= 0x30 && input[i] <= 0x3F) ++i;
  size_t params_end = i;
  while (i < input.size() && input[i] >= 0x20 && input[i] <= 0x2F) ++i;
  if (i == input.size()) return {ControlSequence::kPartial, {}, 0, 0};
  char c = input[i];
  if (c < 0x40 || c > 0x7E) return {ControlSequence::kMalformed, {}, 0, i};
  return {ControlSequence::kComplete, input.substr(start, params_end - start), c, i + 1};
}

// Modifier forms (Shift, Alt, Ctrl) of the table's keys, "CSI 1;5A" or
// "CSI 5;2~": the key reads as itself, the modifier is dropped, since the
// program only knows the plain keys.
const KeySequence* FindWithoutModifier(const ControlSequence& seq) {
  std::string_view params = seq.params;
  size_t semicolon = params.find(';');
  if (semicolon == std::string_view::npos) return nullptr;
  std::string_view number = params.substr(0, semicolon);
  std::string plain;
  if (seq.final_byte == '~') {
    plain = std::string("\x1b[") + std::string(number) + "~";
  } else if (number == "1" && seq.final_byte >= 'P' && seq.final_byte <= 'S') {
    plain = std::string("\x1bO") + seq.final_byte;  // F1-F4 go back to SS3
  } else if (number == "1") {
    plain = std::string("\x1b[") + seq.final_byte;
  } else {
    return nullptr;
  }
  return Find(plain);
}

// The DOS scan codes of Alt with a letter or digit: the rows of the PC
// keyboard. Alt with anything else reads as no key.
char AltScan(char c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr char kRowStart[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r)
    if (size_t at = kRows[r].find(c); at != std::string_view::npos) return static_cast<char>(kRowStart[r] + at);
  if (c >= '1' && c <= '9') return static_cast<char>(120 + (c - '1'));
  if (c == '0') return static_cast<char>(129);
  if (c == '-') return static_cast<char>(130);
  if (c == '=') return static_cast<char>(131);
  return 0;
}

DecodedKey DecodeTyped(std::string_view input, bool delay_passed);

// ESC and a character that came with it: the terminal's Alt key. It is one
// key, never ESC and then the character (ESC would end a prompt).
DecodedKey DecodeAlt(std::string_view input, bool delay_passed) {
  auto c = static_cast<unsigned char>(input[1]);
  if (c >= 0x80) {  // with a character beyond ASCII: dropped whole
    DecodedKey rest = DecodeTyped(input.substr(1), delay_passed);
    if (rest.match == KeyMatch::kPartial) return rest;
    return NotThis(1 + rest.length);
  }
  char scan_code = c >= 0x20 && c < 0x7F ? AltScan(static_cast<char>(c)) : 0;
  if (scan_code == 0) return NotThis(2);
  return Complete(ExtendedKey(scan_code), 2);
}

DecodedKey DecodeEscape(std::string_view input, bool delay_passed) {
  if (input.size() == 1) return EscOrWait(delay_passed);
  bool prefix_of_some = false;
  for (const auto& entry : kSequences) {
    if (input.substr(0, entry.bytes.size()) == entry.bytes)
      return Complete(ExtendedKey(entry.scan), entry.bytes.size());
    if (entry.bytes.substr(0, input.size()) == input) prefix_of_some = true;
  }
  if (prefix_of_some) return EscOrWait(delay_passed);
  if (input[1] == kEsc) return Complete("\x1b", 1);  // ESC, then ESC or a sequence
  if (input[1] != '[' && input[1] != 'O') return DecodeAlt(input, delay_passed);
  // An unknown sequence is swallowed whole: it must never read as ESC
  // followed by letters, which the program would take as typed text.
  size_t start = 2;
  if (input[1] == '[' && input[2] == '[') start = 3;  // linux console form
  ControlSequence seq = ParseControl(input, start);
  switch (seq.status) {
    case ControlSequence::kPartial:
      return EscOrWait(delay_passed);
    case ControlSequence::kMalformed:
      return NotThis(seq.length);
    case ControlSequence::kComplete:
      break;
  }
  if (const KeySequence* entry = FindWithoutModifier(seq); entry && input[1] == '[')
    return Complete(ExtendedKey(entry->scan), seq.length);
  return NotThis(seq.length);
}

// UTF-8 for a typed character. Only characters that code page 437 holds
// above ASCII are kept; one whose code page 437 byte is a control glyph
// (such as "♪", byte 13) is dropped, or pasting it would press Enter.
// The bytes a lead byte announces (1 for a byte that leads nothing).
size_t LeadLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

DecodedKey DecodeTyped(std::string_view input, bool delay_passed) {
  Utf8Char c = DecodeUtf8(input);
  if (c.status == Utf8Char::kIncomplete) return delay_passed ? NotThis(c.length) : Partial();
  if (c.status == Utf8Char::kInvalid) {
    // A malformed character (overlong, surrogate, too large) is dropped as
    // far as its lead byte reaches, not byte by byte.
    size_t n = c.length, need = LeadLength(static_cast<unsigned char>(input[0]));
    while (n < need && n < input.size() && (static_cast<unsigned char>(input[n]) & 0xC0) == 0x80) ++n;
    if (n < need && n == input.size() && !delay_passed) return Partial();
    return NotThis(n);
  }
  auto byte = UnicodeToCp437(c.code_point);
  if (!byte || *byte < 0x80) return NotThis(c.length);
  return Complete(Key(1, static_cast<char>(*byte)), c.length);
}

}  // namespace

DecodedKey DecodeKey(std::string_view input, bool delay_passed) {
  if (input.empty()) return Partial();
  auto first = static_cast<unsigned char>(input[0]);
  if (first == kEsc) return DecodeEscape(input, delay_passed);
  if (first >= 0x80) return DecodeTyped(input, delay_passed);
  switch (first) {
    case '\r':
    case '\n':
      return Complete("\r", 1);  // Enter, whichever line end the terminal sends
    case 0x7F:
    case 0x08:
      return Complete("\b", 1);  // Backspace, as DEL or as BS
    case 0x00:
      return Complete(ExtendedKey(3), 1);  // Ctrl+@, NUL 3 on the PC
    default:
      return Complete(Key(1, static_cast<char>(first)), 1);
  }
}

}  // namespace glimmon
