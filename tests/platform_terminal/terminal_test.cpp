#include <algorithm>
// The terminal in a pseudo-terminal, driven through the probe client.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "tests/platform_terminal/terminal_probe.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

std::string SelfPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

PtyOptions Probe(std::string term = "xterm-256color") {
  PtyOptions options;
  options.program = SelfPath();
  options.env = {{kProbeVariable, "1"}};
  options.term = std::move(term);
  return options;
}

// The probe's screen is complete once the cursor has gone to its place,
// the last thing a redraw does.
bool ProbeShown(const PtyProgram& p) {
  return p.RowText(1) == "READY" && p.Cursor() == std::make_pair(kProbeCursorRow, kProbeCursorCol);
}

std::unique_ptr<PtyProgram> StartProbe(PtyOptions options) {
  auto p = std::make_unique<PtyProgram>(std::move(options));
  EXPECT_TRUE(p->WaitUntil([&] { return ProbeShown(*p); })) << p->Dump();
  return p;
}

// Cooked mode, echo, cursor visible, normal screen.
void ExpectRestored(const PtyProgram& p) {
  termios modes = p.Modes();
  EXPECT_TRUE(modes.c_lflag & ICANON) << "cooked mode";
  EXPECT_TRUE(modes.c_lflag & ECHO) << "echo";
  EXPECT_TRUE(p.CursorVisible());
  EXPECT_FALSE(p.AltScreen()) << p.Dump();
}

std::string Glyph(int byte) {
  std::string out;
  AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(byte)));
  return out;
}

// Every glyph and colour pair as the program meant it; `top` is the row
// the probe's row 1 appears on. `pairs_short` lists the pairs a terminal
// cannot show for want of colour pairs.
void ExpectProbeScreen(const PtyProgram& p, int top = 1, const std::string& pairs_short = "") {
  std::string wrong;
  for (int b = 0; b < 256; ++b) {
    std::string cell = p.CellText(top - 1 + ProbeGlyphRow(b), ProbeGlyphCol(b));
    if (cell != Glyph(b)) wrong += " " + std::to_string(b) + "->'" + cell + "'";
  }
  EXPECT_EQ(wrong, "") << "code page 437 bytes shown wrongly\n" << p.Dump();
  wrong.clear();
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      int row = top - 1 + ProbeColourRow(bg), col = ProbeColourCol(fg, bg);
      bool invisible = fg == bg;  // shows nothing either way, so it may be a blank
      bool ok = p.Background(row, col) == bg &&
                (invisible ? (p.CellText(row, col) == " " || p.Foreground(row, col) == fg)
                           : (p.CellText(row, col) == "#" && p.Foreground(row, col) == fg));
      if (!ok)
        wrong += " " + std::to_string(fg) + "/" + std::to_string(bg) + "->" +
                 std::to_string(p.Foreground(row, col)) + "/" + std::to_string(p.Background(row, col));
    }
  }
  EXPECT_EQ(wrong, pairs_short) << "colour pairs shown wrongly (meant->shown)";
}

struct ScreenCase {
  const char* name;
  const char* term;
  std::vector<std::pair<std::string, std::string>> env;
  std::string pairs_short;
};

// Eight-colour terminals have 63 pairs for 64 needs; bright white on white
// falls back to the default background.
const std::string kEightColourShortfall = " 15/7->15/0";

class ProbeScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ProbeScreen, ShowsEveryGlyphAndColourPair) {
  PtyOptions options = Probe(GetParam().term);
  for (const auto& e : GetParam().env) options.env.push_back(e);
  auto p = StartProbe(options);
  ExpectProbeScreen(*p, 1, GetParam().pairs_short);
  EXPECT_TRUE(p->CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ProbeScreen,
    ::testing::Values(ScreenCase{"xterm256", "xterm-256color", {}, ""},
                      // bright colours through bold
                      ScreenCase{"xterm8", "xterm", {}, kEightColourShortfall},
                      ScreenCase{"linux", "linux", {}, kEightColourShortfall},
                      ScreenCase{"CLocale", "xterm-256color", {{"LANG", "C"}, {"LC_ALL", "C"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* name;
  std::string typed;  // bytes, unless a named key is pressed
  std::optional<NamedKey> named;
  CursorKeys mode;
  const char* expected;  // the key's bytes in decimal
};

TEST(ProbeKeys, TerminalSequencesReadAsDosKeys) {
  const KeyCase cases[] = {
      {"Up", "", NamedKey::kUp, CursorKeys::kNormal, "0 72"},
      {"Up, application mode", "", NamedKey::kUp, CursorKeys::kApplication, "0 72"},
      {"Down", "", NamedKey::kDown, CursorKeys::kNormal, "0 80"},
      {"Down, application mode", "", NamedKey::kDown, CursorKeys::kApplication, "0 80"},
      {"Left", "", NamedKey::kLeft, CursorKeys::kNormal, "0 75"},
      {"Right, application mode", "", NamedKey::kRight, CursorKeys::kApplication, "0 77"},
      {"Home", "", NamedKey::kHome, CursorKeys::kNormal, "0 71"},
      {"End, application mode", "", NamedKey::kEnd, CursorKeys::kApplication, "0 79"},
      {"PgUp", "", NamedKey::kPgUp, CursorKeys::kAsTerminal, "0 73"},
      {"PgDn", "", NamedKey::kPgDn, CursorKeys::kAsTerminal, "0 81"},
      {"Down as the terminal sends it", "", NamedKey::kDown, CursorKeys::kAsTerminal, "0 80"},
      {"Enter", "", NamedKey::kEnter, CursorKeys::kAsTerminal, "13"},
      {"Esc alone", "", NamedKey::kEsc, CursorKeys::kAsTerminal, "27"},
      {"linux F1", "\x1b[[A", {}, CursorKeys::kNormal, "0 59"},
      {"xterm F10", "\x1b[21~", {}, CursorKeys::kNormal, "0 68"},
      {"Ctrl+Up", "\x1b[1;5A", {}, CursorKeys::kNormal, "0 72"},
      {"Delete", "\x1b[3~", {}, CursorKeys::kNormal, "0 83"},
      {"Backspace as DEL", "\x7f", {}, CursorKeys::kNormal, "8"},
      {"e acute in UTF-8", "\xc3\xa9", {}, CursorKeys::kNormal, "130"},
      {"an unknown sequence is swallowed", "\x1b[99xz", {}, CursorKeys::kNormal, "122"},
  };
  auto p = StartProbe(Probe());
  int count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.named) p->Press(*c.named, c.mode);
    else p->Type(c.typed);
    std::string expected = "key " + std::to_string(++count) + ": " + c.expected;
    ASSERT_TRUE(p->WaitForText(expected, kProbeKeyRow)) << p->Dump();
    EXPECT_EQ(p->RowText(kProbeKeyRow), expected);
  }
}

TEST(ProbeKeys, CtrlCEndsWithStatus130AndRestoresTheTerminal) {
  auto p = StartProbe(Probe());
  p->Type("\x03");
  EXPECT_EQ(p->WaitForExit(), 130) << p->Dump();
  ExpectRestored(*p);
}

class ProbeSignal : public ::testing::TestWithParam<int> {};

TEST_P(ProbeSignal, RestoresTheTerminalAndEndsByTheSignal) {
  auto p = StartProbe(Probe());
  p->Signal(GetParam());
  EXPECT_EQ(p->WaitForExit(), 128 + GetParam()) << p->Dump();
  EXPECT_EQ(p->TermSignal(), GetParam());
  ExpectRestored(*p);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProbeSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
                                           SIGFPE, SIGILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// After the end the last screen is on the normal screen, colours included,
// whether the terminal has an alternate screen (xterm) or not (linux).
class ProbeEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(ProbeEnd, LastScreenStaysReadable) {
  auto p = StartProbe(Probe(GetParam()));
  p->Type("q");
  EXPECT_EQ(p->WaitForExit(), 0) << p->Dump();
  ExpectRestored(*p);
  int top = 0;
  for (int r = 1; r <= 25 && !top; ++r)
    if (p->RowText(r) == "READY") top = r;
  ASSERT_GT(top, 0) << p->Dump();
  ExpectProbeScreen(*p, top, std::string(GetParam()) == "linux" ? kEightColourShortfall : "");
  // The shell's prompt comes below every row in use and below the row of
  // the program's cursor (it stands mid-row), where DOS would put it.
  EXPECT_EQ(p->Cursor(), std::make_pair(top + std::max(ProbeColourRow(7), kProbeCursorRow), 1));
}

INSTANTIATE_TEST_SUITE_P(Terminals, ProbeEnd, ::testing::Values("xterm-256color", "linux"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('-'));
                         });

TEST(ProbeSize, TooSmallAsksForTheSizeShowsOneLineAndRepaintsWhenGrown) {
  PtyOptions options = Probe();
  options.rows = 20;
  options.cols = 60;
  PtyProgram p(options);
  ASSERT_TRUE(p.WaitForText("Enlarge the terminal to 80x25 (now 60x20)", 1)) << p.Dump();
  EXPECT_EQ(p.RequestedSize(), std::make_pair(25, 80));
  for (int r = 2; r <= 20; ++r) EXPECT_EQ(p.RowText(r), "") << p.Dump();
  p.Resize(25, 80);
  ASSERT_TRUE(p.WaitUntil([&] { return ProbeShown(p); })) << p.Dump();
  ExpectProbeScreen(p);
  p.Resize(24, 80);
  ASSERT_TRUE(p.WaitForText("(now 80x24)", 1)) << p.Dump();
  p.Resize(30, 100);  // larger is fine: the screen sits at the top left
  ASSERT_TRUE(p.WaitUntil([&] { return ProbeShown(p); })) << p.Dump();
  ExpectProbeScreen(p);
  p.Type("q");
  EXPECT_EQ(p.WaitForExit(), 0);
}

TEST(ProbeSize, TerminalThatObeysTheRequestShowsTheScreen) {
  PtyOptions options = Probe();
  options.rows = 20;
  options.cols = 60;
  options.obey_resize_requests = true;
  PtyProgram p(options);
  ASSERT_TRUE(p.WaitUntil([&] { return ProbeShown(p); })) << p.Dump();
  ExpectProbeScreen(p);
}

// A key's line is drawn once the cursor is back in its place, the last
// thing a redraw does.
bool KeyShown(const PtyProgram& p, const std::string& line) {
  return p.RowText(kProbeKeyRow) == line && p.Cursor() == std::make_pair(kProbeCursorRow, kProbeCursorCol);
}

TEST(ProbeOutput, BellRingsAndAChangeSendsOnlyTheChangedCells) {
  auto p = StartProbe(Probe());
  // A first key's line: all the probe drew before it has come.
  p->Type("m");
  ASSERT_TRUE(p->WaitUntil([&] { return KeyShown(*p, "key 1: 109"); })) << p->Dump();
  const size_t before = p->OutputBytes();
  EXPECT_EQ(p->BellCount(), 0);
  p->Type("b");
  ASSERT_TRUE(p->WaitUntil([&] { return KeyShown(*p, "key 2: 98"); })) << p->Dump();
  // The whole screen is over 2000 bytes; one short line is a few dozen.
  EXPECT_LT(p->OutputBytes() - before, 200u);
  // And a key after it: whatever "b" made has come by its line.
  p->Type("n");
  ASSERT_TRUE(p->WaitUntil([&] { return KeyShown(*p, "key 3: 110"); })) << p->Dump();
  EXPECT_EQ(p->BellCount(), 1);
}

}  // namespace
}  // namespace glimmon::testing
