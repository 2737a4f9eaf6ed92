// The bash completions as installed: sourced by bash from the prefix, and
// asked as bash asks them when Tab is pressed, in a folder of a few files
// and folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pipe_run.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

class Completion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "glimmon-completion-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = new fs::path(pattern);
    PipeOutcome install = RunWithoutTerminal(
        GLIMMON_CMAKE, {"--install", GLIMMON_BUILD_DIR, "--prefix", (*dir_ / "prefix").string()});
    ASSERT_EQ(install.status, 0) << install.err;
    fs::create_directories(*dir_ / "here" / "docs");
    fs::create_directories(*dir_ / "here" / "data");
    std::ofstream(*dir_ / "here" / "notes.txt") << "";
    std::ofstream(*dir_ / "here" / "old.TXT") << "";
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }

  // What the completion that the installed file registers for words[0]
  // offers for the last of `words`, sorted.
  static std::vector<std::string> Offered(const std::vector<std::string>& words) {
    const fs::path file = *dir_ / "prefix/share/bash-completion/completions" / words[0];
    std::vector<std::string> args = {
        "--norc", "--noprofile", "-c",
        "source \"$1\" || exit 1; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
        "spec=$(complete -p \"$1\") || exit 1; set -- $spec; "
        "while [ \"$1\" != -F ]; do shift; done; \"$2\"; "
        "for w in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$w\"; done",
        "bash", file.string()};
    args.insert(args.end(), words.begin(), words.end());
    PipeOptions options;
    options.cwd = (*dir_ / "here").string();
    PipeOutcome run = RunWithoutTerminal("/bin/bash", args, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> offered;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) offered.push_back(line);
    std::sort(offered.begin(), offered.end());
    return offered;
  }

  static fs::path* dir_;
};
fs::path* Completion::dir_ = nullptr;

using Words = std::vector<std::string>;
struct Case {
  Words words;  // the command line, the word being completed last
  Words offered;
};

TEST_F(Completion, GlimmonOffersOptionsCountsFilesAndFolders) {
  const Words folders = {"data", "docs"}, all = {"data", "docs", "notes.txt", "old.TXT"};
  const Case cases[] = {
      {{"glimmon", "--"},
       {"--changes", "--help", "--largest", "--output", "--report", "--total", "--utf8", "--version"}},
      {{"glimmon", "--l"}, {"--largest"}},
      {{"glimmon", "--largest", "3", "--t"}, {"--total"}},
      {{"glimmon", "--largest", ""}, {"10", "100", "20", "50"}},
      {{"glimmon", "--largest=1"}, {"--largest=10", "--largest=100"}},
      // Files (and the folders they may lie in) for -o and for --changes.
      {{"glimmon", "--report", "-o", ""}, all},
      {{"glimmon", "--output=n"}, {"--output=notes.txt"}},
      {{"glimmon", "--output", "=", "n"}, {"notes.txt"}},  // where "=" breaks words
      {{"glimmon", "--changes", "o"}, {"old.TXT"}},
      {{"glimmon", "--changes", "old.TXT", ""}, all},  // PATH or a second report
      // Folders for PATH, also after the options end.
      {{"glimmon", ""}, folders},
      {{"glimmon", "--report", "d"}, folders},
      {{"glimmon", "--", "-"}, {}},
      {{"glimmon", "--largest", "5", "--", ""}, folders},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += "'" + w + "' ";
    EXPECT_EQ(Offered(c.words), c.offered) << line;
  }
}

TEST_F(Completion, GlimmonCommandOffersItsOptionsAndTheCommandWords) {
  const Case cases[] = {
      {{"glimmon-command", ""}, {"--help", "--version", "/C"}},
      {{"glimmon-command", "--v"}, {"--version"}},
      {{"glimmon-command", "/C", ""}, {"DIR", "VER"}},
      {{"glimmon-command", "/c", "d"}, {"DIR"}},  // DOS words in either case
      {{"glimmon-command", "/C", "DIR", "/"}, {"/A", "/B", "/L", "/O", "/P", "/S", "/W"}},
      {{"glimmon-command", "/C", "dir", "/s", "/b"}, {"/B"}},
      {{"glimmon-command", "/C", "VER", ""}, {}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += "'" + w + "' ";
    EXPECT_EQ(Offered(c.words), c.offered) << line;
  }
}

}  // namespace
}  // namespace glimmon::testing
