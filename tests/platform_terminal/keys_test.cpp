/*
 * Checks how bytes from a terminal are decoded into DOS keys. A table of sequences is run whole,
 * with another key behind it, and cut at each possible point; a second table covers escapes,
 * partial input and unknown sequences. The decoder is handed the pending bytes and whether the
 * escape delay has passed, and answers with a match, a key and a length. The caller removes that
 * many bytes before decoding again, as the stream test does.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace glimmon {
namespace {

// Writes a key's bytes as decimals separated by blanks, so control bytes are readable in a failure
// message. Without the cast to unsigned char, "\x82" would come out as -126 instead of 130 where
// char is signed.
std::string Show(const Key& key) {
  std::string out;
  for (char c : key) out += (out.empty() ? "" : " ") + std::to_string(static_cast<unsigned char>(c));
  return out;
}

// The terminal name serves only to label a failure; the decoder is never told which terminal sent
// the bytes, so one sequence must mean the same key for all of them.
struct Sequence {
  const char* terminal;
  std::string bytes;
  Key key;
};

// An extended key is a zero byte followed by the scan code, so X(72) shows as "0 72". Codes above
// 127, such as 133, survive the narrowing to char because Show turns them back into unsigned
// values.
Key X(int scan) { return ExtendedKey(static_cast<char>(scan)); }

// Each key as each supported terminal sends it.
const Sequence kSequences[] = {
    {"xterm", "\x1b[A", X(72)},     {"xterm", "\x1b[B", X(80)},     {"xterm", "\x1b[C", X(77)},
    {"xterm", "\x1b[D", X(75)},     {"xterm", "\x1b[H", X(71)},     {"xterm", "\x1b[F", X(79)},
    {"xterm app", "\x1bOA", X(72)}, {"xterm app", "\x1bOB", X(80)}, {"xterm app", "\x1bOC", X(77)},
    {"xterm app", "\x1bOD", X(75)}, {"xterm app", "\x1bOH", X(71)}, {"xterm app", "\x1bOF", X(79)},
    {"xterm", "\x1b[5~", X(73)},    {"xterm", "\x1b[6~", X(81)},    {"xterm", "\x1b[2~", X(82)},
    {"xterm", "\x1b[3~", X(83)},    {"xterm", "\x1bOP", X(59)},     {"xterm", "\x1bOQ", X(60)},
    {"xterm", "\x1bOR", X(61)},     {"xterm", "\x1bOS", X(62)},     {"xterm", "\x1b[15~", X(63)},
    {"xterm", "\x1b[17~", X(64)},   {"xterm", "\x1b[18~", X(65)},   {"xterm", "\x1b[19~", X(66)},
    {"xterm", "\x1b[20~", X(67)},   {"xterm", "\x1b[21~", X(68)},   {"xterm", "\x1b[23~", X(133)},
    {"xterm", "\x1b[24~", X(134)},
    {"xterm Ctrl", "\x1b[1;5A", X(72)}, {"xterm Shift", "\x1b[1;2F", X(79)},
    {"xterm Ctrl", "\x1b[5;5~", X(73)}, {"xterm Shift", "\x1b[1;2P", X(59)},
    {"xterm Alt", "\x1b[24;3~", X(134)},
    {"vt220", "\x1b[1~", X(71)},    {"vt220", "\x1b[4~", X(79)},    {"vt220", "\x1b[11~", X(59)},
    {"vt220", "\x1b[14~", X(62)},   {"rxvt", "\x1b[7~", X(71)},     {"rxvt", "\x1b[8~", X(79)},
    {"linux", "\x1b[1~", X(71)},    {"linux", "\x1b[4~", X(79)},    {"linux", "\x1b[[A", X(59)},
    {"linux", "\x1b[[B", X(60)},    {"linux", "\x1b[[E", X(63)},    {"linux", "\x1b[A", X(72)},
    {"any", "\r", "\r"},            {"any", "\n", "\r"},            {"any", "\x7f", "\b"},
    {"any", "\b", "\b"},            {"any", "a", "a"},              {"any", "\t", "\t"},
    {"any", std::string(1, '\0'), X(3)},
    {"UTF-8", "\xc3\xa9", "\x82"},          // é
    {"UTF-8", "\xc3\x87", "\x80"},          // Ç
    {"UTF-8", "\xe2\x95\x90", "\xcd"},      // ═
    {"UTF-8", "\xc2\xa0", "\xff"},          // no-break space
    {"UTF-8", "\xc3\x9f", "\xe1"},          // ß
};

TEST(KeyDecoding, EachTerminalSequenceIsItsDosKey) {
  for (const auto& s : kSequences) {
    SCOPED_TRACE(std::string(s.terminal) + " " + Show(s.bytes));
    // Whole, and with the next key already behind it.
    for (const std::string& input : {s.bytes, s.bytes + "z"}) {
      // With "z" appended the length must still be that of the sequence alone, which leaves the
      // "z" for the next call.
      DecodedKey d = DecodeKey(input, false);
      ASSERT_EQ(d.match, KeyMatch::kComplete);
      EXPECT_EQ(Show(d.key), Show(s.key));
      EXPECT_EQ(d.length, s.bytes.size());
    }
  }
}

TEST(KeyDecoding, EveryProperPrefixWaitsUntilTheDelay) {
  for (const auto& s : kSequences) {
    // One-byte sequences have no proper prefix and skip this loop. "\x1b[15~" gives four: ESC
    // alone, then with "[", "[1" and "[15".
    for (size_t n = 1; n < s.bytes.size(); ++n) {
      std::string prefix = s.bytes.substr(0, n);
      SCOPED_TRACE(std::string(s.terminal) + " " + Show(prefix));
      EXPECT_EQ(DecodeKey(prefix, false).match, KeyMatch::kPartial);
      // After the delay a prefix is no longer waited for.
      EXPECT_NE(DecodeKey(prefix, true).match, KeyMatch::kPartial);
    }
  }
}

// The length is the number of bytes to remove: those of the key for kComplete, those to discard
// for kNotThis, and 0 for kPartial, where everything stays until more arrives. The key is empty
// unless the match is kComplete.
struct Case {
  const char* name;
  std::string input;
  bool delay_passed;
  KeyMatch match;
  Key key;
  size_t length;
};

TEST(KeyDecoding, EscapesPartialsAndStrangers) {
  // Lengths show where decoding resumes. "\x1b[1\x03" drops 3 bytes and keeps the control byte as
  // the next input, and ESC ESC takes only the first, as the second may begin a sequence. The
  // Alt+digit literals are split because "\x1b1" would be read as a single hex escape.
  const Case cases[] = {
      {"nothing yet", "", false, KeyMatch::kPartial, "", 0},
      {"lone ESC waits", "\x1b", false, KeyMatch::kPartial, "", 0},
      {"lone ESC after the delay", "\x1b", true, KeyMatch::kComplete, "\x1b", 1},
      {"ESC [ after the delay is ESC, then '['", "\x1b[", true, KeyMatch::kComplete, "\x1b", 1},
      {"Alt+x is one key, not ESC", "\x1bx", false, KeyMatch::kComplete, X(45), 2},
      {"Alt+Q", "\x1bQ", false, KeyMatch::kComplete, X(16), 2},
      {"Alt+M", "\x1bm", false, KeyMatch::kComplete, X(50), 2},
      {"Alt+1", "\x1b" "1", false, KeyMatch::kComplete, X(120), 2},
      {"Alt+0", "\x1b" "0", false, KeyMatch::kComplete, X(129), 2},
      {"Alt with punctuation is no key", "\x1b.", false, KeyMatch::kNotThis, "", 2},
      {"Alt+Enter is no key, not ESC and Enter", "\x1b\r", false, KeyMatch::kNotThis, "", 2},
      {"Alt with a character beyond ASCII is no key", "\x1b\xc3\xa9", false, KeyMatch::kNotThis, "", 3},
      {"Alt with half a character waits", "\x1b\xc3", false, KeyMatch::kPartial, "", 0},
      {"ESC ESC", "\x1b\x1b", false, KeyMatch::kComplete, "\x1b", 1},
      {"unfinished parameters wait", "\x1b[1;5", false, KeyMatch::kPartial, "", 0},
      {"an unknown CSI is dropped whole", "\x1b[200~paste", false, KeyMatch::kNotThis, "", 6},
      {"an unknown CSI letter is dropped", "\x1b[5nA", false, KeyMatch::kNotThis, "", 4},
      {"an unknown SS3 is dropped", "\x1bOMx", false, KeyMatch::kNotThis, "", 3},
      {"a control byte breaks a CSI", "\x1b[1\x03", false, KeyMatch::kNotThis, "", 3},
      {"UTF-8 waits for its rest", "\xc3", false, KeyMatch::kPartial, "", 0},
      {"UTF-8 cut short is dropped", "\xe2\x95", true, KeyMatch::kNotThis, "", 2},
      {"a stray continuation byte", "\xa9", false, KeyMatch::kNotThis, "", 1},
      {"an overlong form", "\xe0\x81\x81", false, KeyMatch::kNotThis, "", 3},
      {"not in code page 437", "\xe2\x82\xac", false, KeyMatch::kNotThis, "", 3},   // €
      {"a control glyph is not typed", "\xe2\x99\xaa", false, KeyMatch::kNotThis, "", 3},  // ♪ = 13
      {"an emoji", "\xf0\x9f\x98\x80", false, KeyMatch::kNotThis, "", 4},
      {"Greek beta is not the sharp s", "\xce\xb2", false, KeyMatch::kNotThis, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedKey d = DecodeKey(c.input, c.delay_passed);
    EXPECT_EQ(d.match, c.match);
    EXPECT_EQ(Show(d.key), Show(c.key));
    EXPECT_EQ(d.length, c.length);
  }
}

// A stream decodes key by key, as the terminal reads it.
TEST(KeyDecoding, StreamOfKeysNeverLeaksEscapeLetters) {
  // Holds seven sequences, of which "\x1b[99~" is unknown, so six keys are expected and no stray 9
  // or ~ among them.
  std::string input = "a\x1b[A\x1b[99~\x1bOB\xc3\xa9\x1b[[E\r";
  std::string keys;
  while (!input.empty()) {
    DecodedKey d = DecodeKey(input, false);
    // A partial match has length 0 and would erase nothing, so the loop would never end; the
    // assertion leaves the test instead.
    ASSERT_NE(d.match, KeyMatch::kPartial) << Show(input);
    if (d.match == KeyMatch::kComplete) keys += "[" + Show(d.key) + "]";
    // Unknown sequences are erased too, though they add no key. Skipping that would decode the
    // same bytes forever.
    input.erase(0, d.length);
  }
  EXPECT_EQ(keys, "[97][0 72][0 80][130][0 63][13]");
}

}  // namespace
}  // namespace glimmon
