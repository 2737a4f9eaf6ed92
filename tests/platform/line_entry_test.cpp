/*
 * Feeds scripted keys to the console's line input and checks the returned text along with what the
 * screen shows. Keys are queued before Run, because the prompt reads them inside the lambda, and
 * each script ends in Enter to complete the answer. Rows and cursor are read once Run has
 * returned, so they show what the finished input leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

using testing::InProcess;

struct Case {
  const char* name;
  std::string typed;  // bytes; "\x08" Backspace, "\x1b" ESC, "\r" Enter
  std::string answer;
  std::string row;    // the prompt's row afterwards
};

TEST(LineEntry, EchoesEditsAndReturnsTheText) {
  // One literal is split before 'a' because a hex escape swallows every hex digit after it:
  // "\x08a" would not be Backspace and a letter.
  const Case cases[] = {
      {"plain", "c\r", "c", "Drive? c"},
      {"backspace edits", "cd\x08:\r", "c:", "Drive? c:"},
      {"backspace on nothing", "\x08\x08" "a\r", "a", "Drive? a"},
      {"ESC clears the typed text", "hello\x1bq\r", "q", "Drive? q"},
      {"empty", "\r", "", "Drive?"},
      {"code page 437 bytes are kept", "\x82\r", "\x82", "Drive? \x82"},
  };
  for (const Case& c : cases) {
    InProcess p;
    p.console.Window(4, 25);
    p.keys.Type(c.typed);
    std::string answer;
    p.Run([&](Glimmon& g) { answer = g.machine.console.LineInput("Drive? "); });
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(p.Row(4), c.row) << c.name;
    EXPECT_EQ(p.console.Row(), 5) << c.name;
    EXPECT_EQ(p.console.Col(), 1) << c.name;
  }
}

TEST(LineEntry, ExtendedKeysDoNothing) {
  InProcess p;
  p.keys.Type("a");
  // The scan codes of Left and Up, 75 and 72, are also the letters K and H, so a half-handled key
  // would show up in the answer.
  p.keys.Press(ExtendedKey(scan::kLeft));
  p.keys.Press(ExtendedKey(scan::kUp));
  p.keys.Type("b\r");
  std::string answer;
  p.Run([&](Glimmon& g) { answer = g.machine.console.LineInput("> "); });
  EXPECT_EQ(answer, "ab");
}

TEST(LineEntry, BackspaceFollowsTheTextWhenTheEchoScrolledTheWindow) {
  InProcess p;
  p.console.Window(4, 25);
  p.console.Locate(25, 1);
  // The prompt's 8 characters and 100 x need 108 cells, so from row 25 the text wraps and scrolls
  // the window. Erasing has to find the first row where it moved to.
  p.keys.Type(std::string(100, 'x') + std::string(100, '\x08') + "ok\r");
  std::string answer;
  p.Run([&](Glimmon& g) { answer = g.machine.console.LineInput("Prompt: "); });
  EXPECT_EQ(answer, "ok");
  std::string screen;
  for (int r = 4; r <= 25; ++r) screen += p.Row(r) + "\n";
  EXPECT_EQ(screen.find('x'), std::string::npos) << screen;
  EXPECT_NE(screen.find("Prompt: ok"), std::string::npos) << screen;
}

TEST(LineEntry, AnAnswerReachingColumnEightyTakesOneRow) {
  InProcess p;
  p.console.Window(4, 25);
  // 70 dashes and ten y fill columns 1 to 80 exactly.
  std::string prompt(70, '-');
  p.keys.Type(std::string(10, 'y') + "\r");
  p.Run([&](Glimmon& g) { g.machine.console.LineInput(prompt); });
  EXPECT_EQ(p.Row(4), prompt + std::string(10, 'y'));
  EXPECT_EQ(p.console.Row(), 5) << "Enter after column 80 moves one row down, not two";
}

}  // namespace
}  // namespace glimmon
