// The libraries both programs share: UTF-8 decoding, ASCII case, the
// descriptor owner and the write that finishes.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "codepage/ascii.h"
#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "fd/fd.h"

namespace glimmon {
namespace {

// The length is how far a reader may move on. E2 95 followed by x is invalid with length 2, so
// decoding resumes at the x; the same two bytes at the end of the text are incomplete, since a
// third could still follow.
TEST(Utf8, DecodesOnlyShortestFormsAndSaysHowFarToSkip) {
  struct Case {
    const char* name;
    std::string text;
    Utf8Char::Status status;
    char32_t code_point;
    size_t length;
  };
  const Case cases[] = {
      {"ASCII", "A\xc3", Utf8Char::kValid, U'A', 1},
      {"two bytes", "\xc3\xa9x", Utf8Char::kValid, U'é', 2},
      {"three bytes", "\xe2\x95\x90", Utf8Char::kValid, U'═', 3},
      {"four bytes", "\xf0\x9f\x98\x80", Utf8Char::kValid, U'\U0001F600', 4},
      {"a stray continuation", "\x80", Utf8Char::kInvalid, 0, 1},
      {"C0 leads nothing", "\xc0\xaf", Utf8Char::kInvalid, 0, 1},
      {"overlong three-byte form", "\xe0\x81\x81", Utf8Char::kInvalid, 0, 1},
      {"surrogate", "\xed\xa0\x80", Utf8Char::kInvalid, 0, 1},
      {"past U+10FFFF", "\xf4\x90\x80\x80", Utf8Char::kInvalid, 0, 1},
      {"broken after two good bytes", "\xe2\x95x", Utf8Char::kInvalid, 0, 2},
      {"the text ends inside", "\xe2\x95", Utf8Char::kIncomplete, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8Char d = DecodeUtf8(c.text);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.length, c.length);
    // Only a valid result has a code point to compare; the zeros in the other rows are fillers.
    if (c.status == Utf8Char::kValid) {
      EXPECT_EQ(d.code_point, c.code_point);
    }
  }
}

TEST(Utf8, EncodesWhatItDecodes) {
  for (char32_t cp : {U'A', U'é', U'═', U'\U0001F600'}) {
    std::string s;
    AppendUtf8(s, cp);
    Utf8Char d = DecodeUtf8(s);
    EXPECT_EQ(d.status, Utf8Char::kValid);
    EXPECT_EQ(d.code_point, cp);
    // The length must cover all that AppendUtf8 wrote, from 1 byte for A to 4 for U+1F600.
    EXPECT_EQ(d.length, s.size());
  }
  EXPECT_EQ(Cp437ToUtf8("\xCD\xC0\xC4"), "═└─");
}

TEST(Ascii, UpperCasesOnlyAsciiLetters) {
  // Byte 82 is a letter in code page 437 but lies outside ASCII, so it stays while the z after it
  // is raised.
  EXPECT_EQ(AsciiUpper(std::string_view("dir /s \x82z")), "DIR /S \x82Z");
}

TEST(Descriptors, WriteAllReportsTheErrorAndFdCloses) {
  // /dev/full refuses a write with ENOSPC, and WriteAll returns that errno value; 0 means success.
  Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.IsOpen());
  EXPECT_EQ(WriteAll(full.Get(), "x"), ENOSPC);

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  Fd reader(pipe_ends[0]);
  {
    // This scope ends the life of moved, the last holder of the write end. Were that end still
    // open, the second read below would wait instead of returning 0.
    Fd writer(pipe_ends[1]);
    EXPECT_EQ(WriteAll(writer.Get(), "hello"), 0);
    Fd moved(std::move(writer));
    EXPECT_FALSE(writer.IsOpen());
  }
  // Every writer closed: the reader sees the bytes, then the end.
  char buffer[16];
  EXPECT_EQ(::read(reader.Get(), buffer, sizeof buffer), 5);
  EXPECT_EQ(::read(reader.Get(), buffer, sizeof buffer), 0);
}

}  // namespace
}  // namespace glimmon
