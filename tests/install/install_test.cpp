// What a user installs: "cmake --install" into a prefix of the test's own,
// the installed glimmon finding its interpreter beside it, the manual pages
// rendering through man without a warning, and the Debian package that
// cpack makes naming the libraries the programs link.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/pipe_run.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh directory that is also the working directory of the commands started
// through Run, and removes it afterwards. Each test therefore has to do its own install.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glimmon-install-XXXXXX").string();
    // mkdtemp replaces the Xs in the string's own buffer, so dir_ must be taken from pattern after
    // the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // This runs even when SetUp has failed; dir_ is then empty and remove_all does nothing.
  void TearDown() override { fs::remove_all(dir_); }

  PipeOutcome Run(const std::string& program, const std::vector<std::string>& args,
                  std::vector<std::pair<std::string, std::string>> env = {}) const {
    PipeOptions options;
    options.cwd = dir_.string();
    options.env = std::move(env);
    return RunWithoutTerminal(program, args, options);
  }

  fs::path dir_;
};

TEST_F(Install, PutsBothProgramsSideBySideAndTheInstalledGlimmonRunsItsOwnInterpreter) {
  const fs::path prefix = dir_ / "prefix";
  PipeOutcome install = Run(GLIMMON_CMAKE, {"--install", GLIMMON_BUILD_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  for (const char* file : {"bin/glimmon", "bin/glimmon-command", "share/man/man1/glimmon.1.gz",
                           "share/man/man1/glimmon-command.1.gz", "share/doc/glimmon/copyright",
                           "share/doc/glimmon/changelog.gz", "share/bash-completion/completions/glimmon",
                           "share/bash-completion/completions/glimmon-command"})
    ASSERT_TRUE(fs::is_regular_file(prefix / file)) << file << " not installed";

  // A drive of one folder and one file, given as PATH; COMSPEC unset, so
  // the program must find glimmon-command beside itself in the prefix.
  const fs::path drive = dir_ / "drive";
  fs::create_directories(drive / "docs");
  std::ofstream(drive / "docs" / "letter.txt") << "twelve bytes";
  const fs::path work = dir_ / "work";
  fs::create_directories(work);
  PtyOptions options;
  options.program = (prefix / "bin/glimmon").string();
  options.args = {drive.string()};
  options.cwd = work.string();
  options.unset = {"COMSPEC", "GLIMMON_DRIVE_C"};
  options.env = {{"GLIMMON_SOUND", "off"}};
  PtyProgram p(options);
  ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
  p.Type("q\r");
  EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
  std::ifstream in(work / "GLIMMON.TXT", std::ios::binary);
  std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(report.find("\r\nVolume in drive C is .../drive Volume Serial Number is "), std::string::npos) << report;
  EXPECT_NE(report.find("docs"), std::string::npos) << report;

  EXPECT_EQ(Run((prefix / "bin/glimmon").string(), {"--version"}).status, 0);
}

// Each page renders through man(1) as installed, found by its name, with
// groff's warnings on and none given; it holds the sections a reader
// looks for and every environment binding.
TEST_F(Install, ManualPagesRenderWithoutWarnings) {
  const fs::path prefix = dir_ / "prefix";
  PipeOutcome install = Run(GLIMMON_CMAKE, {"--install", GLIMMON_BUILD_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(install.status, 0) << install.err;
  struct Page {
    const char* name;
    std::vector<std::string> holds;
  };
  const std::vector<Page> pages = {
      {"glimmon",
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "SCREENS", "ENVIRONMENT", "FILES", "EXIT STATUS", "EXAMPLES",
        "--help", "--version", "COMSPEC", "GLIMMON_DRIVE_", "GLIMMON_PRINTER", "GLIMMON_SOUND",
        "GLIMMON_COMMAND_THREADS", "GLIMMON.TMP", "GLIMMON.TXT", "iconv -f CP437 -t UTF-8 GLIMMON.TXT | less -S",
        "Print it to Screen or Printer, or Quit (S,P, or Q)?", "glimmon [PATH]", "GLIMMON_DRIVE_C=PATH",
        "belong with --report", "glimmon /usr/share", "--total", "--changes OLD [PATH | NEW]", "crontab(5)"}},
      {"glimmon-command",
       {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES", "VER", "DIR",
        "GLIMMON_DRIVE_", "GLIMMON_COMMAND_THREADS"}},
  };
  for (const Page& page : pages) {
    PipeOutcome man = Run("/usr/bin/man", {"--warnings", "-E", "UTF-8", "-M", (prefix / "share/man").string(), page.name},
                          {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(man.status, 0) << page.name << ": " << man.err;
    EXPECT_EQ(man.err, "") << page.name;
    EXPECT_NE(man.out.find("GLIMMON " GLIMMON_PROJECT_VERSION " "), std::string::npos)
        << page.name << "(1) does not carry the package's version in its footer";
    for (const std::string& text : page.holds)
      EXPECT_NE(man.out.find(text), std::string::npos) << page.name << "(1) lacks " << text << "\n" << man.out;
  }
}

// The libraries a program needs at run time, as its dynamic section names them.
std::string Needed(const std::string& program) {
  // readelf prints one line per needed library with its name in square brackets, which the search
  // in the package test relies on.
  PipeOutcome run = RunWithoutTerminal("/usr/bin/readelf", {"-d", program});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

class Package : public Install {
 protected:
  // The package cpack makes from the build, in the test's folder.
  fs::path Build() const {
    PipeOutcome pack = Run(GLIMMON_CPACK, {"-G", "DEB", "--config",
                                           std::string(GLIMMON_BUILD_DIR) + "/CPackConfig.cmake", "-B", dir_.string()});
    EXPECT_EQ(pack.status, 0) << pack.out << pack.err;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().extension() == ".deb") deb = entry.path();
    EXPECT_FALSE(deb.empty()) << pack.out;
    return deb;
  }
};

TEST_F(Package, DependsOnTheLibrariesItLinks) {
  const fs::path deb = Build();
  ASSERT_FALSE(deb.empty());
  EXPECT_EQ(deb.filename().string().rfind("glimmon_" GLIMMON_PROJECT_VERSION "_", 0), 0u) << deb;

  const std::string depends = Run("/usr/bin/dpkg-deb", {"-f", deb.string(), "Depends"}).out;
  const std::string linked = Needed(GLIMMON_BINARY) + Needed(GLIMMON_COMMAND_BINARY);
  struct Library {
    const char* soname;
    const char* package;
  };
  for (const Library& lib : {Library{"libncursesw.so.6", "libncursesw6"}, Library{"libasound.so.2", "libasound2"},
                             Library{"libstdc++.so.6", "libstdc++6"}, Library{"libc.so.6", "libc6"}}) {
    bool links = linked.find(std::string("[") + lib.soname + "]") != std::string::npos;
    bool named = depends.find(std::string(lib.package) + " ") != std::string::npos;
    EXPECT_EQ(named, links) << lib.soname << (links ? " is linked" : " is not linked") << "; Depends: " << depends;
  }
  EXPECT_NE(linked.find("[libncursesw.so.6]"), std::string::npos) << "glimmon runs on ncursesw";

  const std::string contents = Run("/usr/bin/dpkg-deb", {"-c", deb.string()}).out;
  for (const char* file : {"./usr/bin/glimmon\n", "./usr/bin/glimmon-command\n", "./usr/share/man/man1/glimmon.1.gz\n",
                           "./usr/share/man/man1/glimmon-command.1.gz\n", "./usr/share/doc/glimmon/copyright\n",
                           "./usr/share/doc/glimmon/changelog.gz\n",
                           "./usr/share/bash-completion/completions/glimmon\n",
                           "./usr/share/bash-completion/completions/glimmon-command\n"})
    EXPECT_NE(contents.find(file), std::string::npos) << file << " not in\n" << contents;
}

// Debian's own checker finds no error in the package; what it cannot be
// mended in (a maintainer without an e-mail address) is overridden with
// the reason, and nothing else is.
TEST_F(Package, PassesLintianWithoutAnError) {
  if (!fs::exists("/usr/bin/lintian")) GTEST_SKIP() << "lintian is not installed (./setup.sh installs it)";
  const fs::path deb = Build();
  ASSERT_FALSE(deb.empty());
  PipeOutcome plain = Run("/usr/bin/lintian", {deb.string()});
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  // The overridden tags shown too (lintian's status then counts them).
  PipeOutcome lint = Run("/usr/bin/lintian", {"--show-overrides", deb.string()});
  const std::string lines = "\n" + lint.out;
  auto count = [&](const std::string& kind) {
    size_t n = 0;
    for (size_t at = lines.find("\n" + kind); at != std::string::npos; at = lines.find("\n" + kind, at + 1)) ++n;
    return n;
  };
  const size_t errors = count("E: "), overridden = count("O: ");
  EXPECT_EQ(errors, 0u) << lint.out;
  EXPECT_EQ(overridden, 2u) << lint.out;
  EXPECT_NE(lint.out.find("O: glimmon: malformed-contact Maintainer"), std::string::npos) << lint.out;
}

}  // namespace
}  // namespace glimmon::testing
