// The real glimmon in a pseudo-terminal: its frame, its first prompt, its
// end, and its refusals before it touches the terminal.
#include <termios.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// Starts the real program in a pseudo-terminal and judges it by the screen, terminal modes, exit
// status and files it leaves. Each test gets a fresh working directory from the fixture and passes
// it on through Options. The normal path waits for the frame, finds the prompt, answers it with
// one key and checks the terminal after the exit. The refusal path waits for the exit at once and
// checks that neither the terminal nor the directory was touched.
const std::string kRule = [] {
  // The character takes three bytes in UTF-8, so the rule is built by appending strings; it is 79
  // columns wide but 237 bytes long.
  std::string rule;
  for (int i = 0; i < 79; ++i) rule += "═";
  return rule;
}();

// A working directory of the test's own.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glimmon-e2e-XXXXXX").string();
    // mkdtemp writes the final name over the X's in the string itself, so the pattern holds the
    // real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // The PtyProgram is a local of the test body and is therefore destroyed before its directory is
  // removed.
  void TearDown() override { fs::remove_all(dir_); }

  // The bundled interpreter beside glimmon, whatever COMSPEC the test
  // run has: the first prompt is the drive question.
  PtyOptions Options(std::string term = "xterm-256color") const {
    PtyOptions options;
    options.cwd = dir_.string();
    options.term = std::move(term);
    options.unset = {"COMSPEC"};
    return options;
  }
  bool DirectoryEmpty() const { return fs::is_empty(dir_); }

  fs::path dir_;
};

constexpr int kPromptRow = 17;

// Returns a bool instead of using EXPECT because WaitUntil may call it while the screen is half
// drawn, and an early miss is no failure.
bool FrameShown(const PtyProgram& p) {
  return p.RowText(1) == kRule && p.RowText(3) == kRule && p.RowText(2).rfind("GLIMMON   ", 0) == 0;
}

// Rows 1-3: green rules of 79 "═", the yellow 79-character title line
// with the notice from column 11, all on black.
void ExpectFrame(const PtyProgram& p, int top = 1) {
  EXPECT_EQ(p.RowText(top), kRule) << p.Dump();
  EXPECT_EQ(p.RowText(top + 2), kRule);
  EXPECT_EQ(p.RowText(top + 1).rfind("GLIMMON   ", 0), 0u);
  EXPECT_NE(p.CellText(top + 1, 11), " ") << "the notice starts in column 11";
  EXPECT_NE(p.CellText(top + 1, 79), " ") << "the title line is 79 characters long";
  EXPECT_EQ(p.CellText(top + 1, 80), " ");
  // Bad cells are gathered into one string, so a wrong colour gives one failure with a list
  // instead of up to 237. An entry " 2,11:7/0" would mean row 2, column 11, foreground 7 on
  // background 0, where 14 on 0 was due.
  std::string wrong;
  for (int col = 1; col <= 79; ++col) {
    const int expected[3] = {2, 14, 2};
    for (int i = 0; i < 3; ++i) {
      int row = top + i;
      if (p.Foreground(row, col) != expected[i] || p.Background(row, col) != 0)
        wrong += " " + std::to_string(row) + "," + std::to_string(col) + ":" +
                 std::to_string(p.Foreground(row, col)) + "/" + std::to_string(p.Background(row, col));
    }
  }
  EXPECT_EQ(wrong, "") << "frame cells in the wrong colours (row,col:fg/bg)";
}

// Meant to be called after WaitForExit, since the modes are the program's to change while it runs.
void ExpectRestored(const PtyProgram& p) {
  termios modes = p.Modes();
  EXPECT_TRUE(modes.c_lflag & ICANON) << "cooked mode";
  EXPECT_TRUE(modes.c_lflag & ECHO) << "echo";
  EXPECT_TRUE(p.CursorVisible());
  EXPECT_FALSE(p.AltScreen()) << "left on the alternate screen\n" << p.Dump();
}

class FrameOnTerminal : public Frame, public ::testing::WithParamInterface<const char*> {};

TEST_P(FrameOnTerminal, ShowsTheFrameWaitsAtItsPromptAndEndsWithStatus0) {
  PtyProgram p(Options(GetParam()));
  ASSERT_TRUE(p.WaitUntil([&] { return FrameShown(p); })) << p.Dump();
  ExpectFrame(p);
  const std::string prompt = "To proceed, enter the letter of the drive to be evaluated...";
  ASSERT_TRUE(p.WaitForText(prompt, kPromptRow)) << p.Dump();
  // A letter as a marker: its echo shows the program waits there, reading.
  // ESC takes it back and the empty answer ends the program.
  p.Type("x");
  ASSERT_TRUE(p.WaitForText(prompt + " x", kPromptRow)) << p.Dump();
  p.Press(NamedKey::kEsc);
  ASSERT_TRUE(p.WaitUntil([&] { return p.RowText(kPromptRow) == prompt; })) << p.Dump();
  p.Press(NamedKey::kEnter);
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  ExpectRestored(p);
  // The last screen stays readable on the normal screen.
  ExpectFrame(p);
}

INSTANTIATE_TEST_SUITE_P(Terminals, FrameOnTerminal, ::testing::Values("xterm-256color", "xterm", "linux"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "xterm-256color" cannot be used as it is.
                           std::string name = info.param;
                           return name == "xterm" ? std::string("xterm8") : name == "linux" ? name : std::string("xterm256");
                         });

TEST_F(Frame, CLocaleStillDrawsTheBoxCharacters) {
  PtyOptions options = Options();
  // LC_ALL outranks the other two, and with all three set to C no locale variable asks for UTF-8.
  options.env = {{"LANG", "C"}, {"LC_ALL", "C"}, {"LC_CTYPE", "C"}};
  PtyProgram p(options);
  ASSERT_TRUE(p.WaitUntil([&] { return FrameShown(p); })) << p.Dump();
  ExpectFrame(p);
}

// Refusals come before anything is touched: one line on stderr, status 2,
// nothing written to the terminal, no file made.
struct Refusal {
  const char* name;
  bool stdin_from_null;
  const char* term;
  // Text that must occur somewhere in the message; the rest of the wording is left open.
  const char* says;
};

class Refuses : public Frame, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refuses, WithOneLineAndStatus2) {
  PtyOptions options = Options(GetParam().term);
  options.stdin_from_null = GetParam().stdin_from_null;
  // Kept apart from the terminal, so that OutputBytes can be zero although a message was written.
  options.capture_stderr = true;
  PtyProgram p(options);
  EXPECT_EQ(p.WaitForExit(), 2) << p.Dump();
  std::string err = p.Stderr();
  EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
  // Needed by the next check: with an empty string both find and size() - 1 give the largest
  // size_t, and the comparison would pass.
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  EXPECT_EQ(p.OutputBytes(), 0u) << "the terminal was written to\n" << p.Dump();
  EXPECT_TRUE(DirectoryEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refuses,
    ::testing::Values(Refusal{"StdinNotATerminal", true, "xterm-256color", "not a terminal"},
                      Refusal{"UnknownTerm", false, "nonexistent-term", "nonexistent-term"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glimmon::testing
