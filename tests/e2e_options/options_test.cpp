// glimmon's options as a script and a user at a terminal meet them: help
// and version on standard output with status 0, a wrong command line
// refused on standard error with status 2, and nothing else touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/pipe_run.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// Checks glimmon's option handling from outside, by running the built binary and comparing its
// status, output and messages. A shared fixture gives each test an empty temporary folder to run
// in, so a file left behind shows up as a failure. Tests start the program either through pipes,
// where standard output and standard error are read separately, or in a pseudo-terminal, where the
// screen can be inspected too. Wrong command lines come from a table, and their expected usage
// text is cut out of the program's own --help, so the two cannot drift apart unnoticed.
const std::string kUsageStart = "Usage: glimmon [PATH]\n";
const std::string kTryHelp = "Try 'glimmon --help' for more.\n";
const std::string kVersionLine = std::string("glimmon ") + GLIMMON_PROJECT_VERSION + "\n";

class GlimmonOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs this writable string, which then holds
    // the real folder name.
    std::string pattern = (fs::temp_directory_path() / "glimmon-options-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A non-empty `stdout_path` sends standard output to that file or device, which is how a failing
  // write is provoked.
  PipeOutcome Run(const std::vector<std::string>& args, std::string stdout_path = "") const {
    PipeOptions options;
    options.cwd = dir_.string();
    options.stdout_path = std::move(stdout_path);
    return RunWithoutTerminal(GLIMMON_BINARY, args, options);
  }
  PtyOptions InPty(std::vector<std::string> args) const {
    PtyOptions options;
    options.cwd = dir_.string();
    options.args = std::move(args);
    return options;
  }
  bool DirectoryEmpty() const { return fs::is_empty(dir_); }

  fs::path dir_;
};

// The newline is kept. Text without one gives an empty string, since npos + 1 wraps to 0, so an
// unterminated message fails the comparisons made with this.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// The usage lines at the head of the help.
std::string Synopsis(const std::string& help) {
  // `end` stands at the start of a line. The head goes on while a line opens with "Usage: " or,
  // aligned under it, seven blanks and "glimmon "; the first other line stops it. Help that opens
  // differently gives an empty synopsis.
  size_t end = 0;
  while (help.compare(end, 7, "Usage: ") == 0 || help.compare(end, 15, "       glimmon ") == 0)
    end = help.find('\n', end) + 1;
  return help.substr(0, end);
}

TEST_F(GlimmonOptions, HelpAndVersionGoToStandardOutputWithStatus0) {
  PipeOutcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(help.out.rfind(kUsageStart, 0), 0u) << help.out;
  for (const char* word : {"--help", "--version", "GLIMMON.TXT", "COMSPEC", "GLIMMON_DRIVE_<L>", "GLIMMON_PRINTER",
                           "GLIMMON_SOUND", "GLIMMON_COMMAND_THREADS", "glimmon(1)", "with PATH as drive C:",
                           "with --report:", "with --largest:"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word << " missing from\n" << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(Run({"-h"}).out, help.out);

  PipeOutcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(FirstLine(version.out), kVersionLine) << "the package's version, as the program says it";
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(DirectoryEmpty());
}

// One refused command line. `name` becomes part of the test's name, so it must be unique and made
// of letters and digits; `says` leaves out the "glimmon: " prefix and the newline.
struct Wrong {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Wrong`;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Wrong& w, std::ostream* os) { *os << w.name; }

class Refused : public GlimmonOptions, public ::testing::WithParamInterface<Wrong> {};

// One parser for every mode, one set of messages: the first line says
// what is wrong, the usage lines and a pointer to the help follow, all on
// stderr, and nothing is run or written.
TEST_P(Refused, WithTheUsageOnStandardErrorAndStatus2) {
  PipeOutcome run = Run(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FirstLine(run.err), std::string("glimmon: ") + GetParam().says + "\n") << run.err;
  const std::string synopsis = Synopsis(Run({"--help"}).out);
  // Guards the comparison below: were the synopsis cut out empty, a refusal without usage lines
  // would otherwise pass.
  EXPECT_NE(synopsis.find("glimmon --report [-o FILE] [--utf8] [PATH]\n"), std::string::npos) << synopsis;
  // Equality over all that follows the first line, so extra text fails as well as missing text.
  EXPECT_EQ(run.err.substr(FirstLine(run.err).size()), synopsis + kTryHelp);
  EXPECT_TRUE(DirectoryEmpty());
}

// Several cases settle which complaint wins or how it is worded. In "-hx" the h is known, so only
// '-x' is named; an unknown option is reported even beside --help; messages repeat the spelling
// typed, '-o' or '--output'. A value that is absent and one that is empty get different messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        Wrong{"UnknownLong", {"--bogus"}, "unknown option '--bogus'"},
        Wrong{"UnknownShort", {"-x"}, "unknown option '-x'"},
        Wrong{"InAShortCluster", {"-hx"}, "unknown option '-x'"},
        Wrong{"UnknownBesideReport", {"--report", "--colour"}, "unknown option '--colour'"},
        Wrong{"AValueForAFlag", {"--help=yes"}, "option '--help' takes no value"},
        Wrong{"AValueForAMode", {"--report=yes"}, "option '--report' takes no value"},
        Wrong{"AWrongOneBesideHelp", {"--help", "--bogus"}, "unknown option '--bogus'"},
        Wrong{"HelpBesideAMode", {"--report", "--help"}, "option '--help' goes alone"},
        Wrong{"VersionBesideAPath", {"--version", "drive"}, "option '--version' goes alone"},
        Wrong{"TwoPaths", {"a", "b"}, "only one PATH, not also 'b'"},
        Wrong{"TwoPathsToReport", {"--report", "a", "b"}, "only one PATH, not also 'b'"},
        Wrong{"TwoModes", {"--report", "--largest", "3"}, "--report and --largest go one at a time"},
        Wrong{"NoCount", {"--largest"}, "option '--largest' needs a value"},
        Wrong{"ACountOf0", {"--largest", "0"}, "option '--largest' needs a whole number above 0, not '0'"},
        Wrong{"AWordForACount", {"--largest=many"}, "option '--largest' needs a whole number above 0, not 'many'"},
        Wrong{"NoFile", {"--report", "-o"}, "option '-o' needs a value"},
        Wrong{"AnEmptyFile", {"--report", "--output="}, "option '--output' needs a file name"},
        // A batch option without its mode says where it belongs.
        Wrong{"OutputWithoutReport", {"-o", "x.txt", "drive"}, "option '-o' belongs with --report"},
        Wrong{"Utf8WithoutReport", {"--utf8", "drive"}, "option '--utf8' belongs with --report"},
        Wrong{"OutputBesideLargest", {"--largest", "3", "--output=x.txt"}, "option '--output' belongs with --report"},
        Wrong{"Utf8BesideLargest", {"--largest", "3", "--utf8"}, "option '--utf8' belongs with --report"},
        Wrong{"TotalBesideReport", {"--report", "--total"}, "option '--total' belongs with --largest"},
        Wrong{"TotalWithoutLargest", {"--total", "drive"}, "option '--total' belongs with --largest"},
        Wrong{"NoEarlierReport", {"--changes"}, "option '--changes' needs a value"},
        Wrong{"AnEmptyEarlierReport", {"--changes=", "drive"}, "option '--changes' needs the earlier report's file name"},
        Wrong{"OutputBesideChanges", {"--changes", "old.txt", "-o", "x"}, "option '-o' belongs with --report"},
        Wrong{"ChangesBesideLargest", {"--changes", "a", "--largest", "3"}, "--changes and --largest go one at a time"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlimmonOptions, AFullStandardOutputIsReported) {
  for (const char* option : {"--help", "--version"}) {
    // /dev/full can be opened but fails each write with ENOSPC, so the program must notice the
    // failed write and end with 1, not the 2 of a wrong command line.
    PipeOutcome run = Run({option}, "/dev/full");
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_EQ(run.err, "glimmon: cannot write to standard output: No space left on device\n") << option;
  }
}

// At a terminal the text is printed like any program's, on the normal
// screen, and the terminal is not taken over.
TEST_F(GlimmonOptions, AtATerminalHelpAndVersionArePrintedAndEnd) {
  struct Shown {
    const char* option;
    std::string first_row;
  };
  for (const Shown& c : {Shown{"--help", "Usage: glimmon [PATH]"}, Shown{"--version", FirstLine(kVersionLine)}}) {
    PtyProgram p(InPty({c.option}));
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    std::string first = c.first_row;
    // The version row comes from `kVersionLine` with its newline, which a screen row never
    // contains.
    if (!first.empty() && first.back() == '\n') first.pop_back();
    EXPECT_EQ(p.RowText(1), first) << p.Dump();
    EXPECT_FALSE(p.AltScreen());
  }
  EXPECT_TRUE(DirectoryEmpty());
}

TEST_F(GlimmonOptions, AtATerminalAWrongOptionWritesNothingToIt) {
  PtyOptions options = InPty({"--bogus"});
  // Standard error is kept apart from the terminal, so the refusal's own text does not count among
  // the output bytes, which must be 0.
  options.capture_stderr = true;
  PtyProgram p(options);
  EXPECT_EQ(p.WaitForExit(), 2) << p.Dump();
  EXPECT_EQ(FirstLine(p.Stderr()), "glimmon: unknown option '--bogus'\n");
  EXPECT_EQ(p.OutputBytes(), 0u) << p.Dump();
}

// "--" ends the options: what follows is the program as without any.
TEST_F(GlimmonOptions, NoOptionsAfterTheEndMarkerRunTheProgram) {
  PtyProgram p(InPty({"--"}));
  ASSERT_TRUE(p.WaitForText("To proceed, enter the letter of the drive to be evaluated...")) << p.Dump();
  // Enter alone is an empty answer to the drive question, which ends the program with status 0.
  p.Type("\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
}

}  // namespace
}  // namespace glimmon::testing
