// Odd names on disk: what the directory header and the entry line make of
// them, and that none of them can pose as a line of the listing as GLIMMON
// reads it.
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/command/harness.h"

namespace glimmon::command::testing {
namespace {

struct OddName {
  std::string name;    // bytes on disk
  std::string header;  // header text after "X:\", in code page 437
  std::string alias;   // columns 1-12 of its entry line
};

std::string LongName() {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "Long name ";
  return s;  // 200 characters
}

const OddName kOddNames[] = {
    {"with space", "with space", "WITHSP~1    "},
    {"file(s)", "file(s)", "FILE(S)     "},
    {"Volume in", "Volume in", "VOLUME~1    "},
    {"Directory of", "Directory of", "DIRECT~1    "},
    {"Total files listed:", "Total files listed:", "TOTALF~1    "},
    {"<DIR>", "<DIR>", "_DIR_~1     "},
    {"12:30", "12:30", "12_30~1     "},
    {"back\\slash", "back?slash", "BACK_S~1    "},
    {"cr\rname", "cr?name", "CR_NAM~1    "},
    {"lf\nname", "lf?name", "LF_NAM~1    "},
    {"tab\tname", "tab?name", "TAB_NA~1    "},
    {"bad\xff\xfename", "bad??name", "BAD__N~1    "},
    {"caf\xc3\xa9", "caf\x82", "CAF\x90        "},  // é
    {"box\xe2\x94\x80line", "box\xc4line", "BOX_LI~1    "},                      // ─
    {"\xc3\xb1" "and\xc3\xba \xc2\xa3", "\xa4" "and\xa3 \x9c", "\xa5" "ANDU_~1    "},  // ñandú £
    // A character code page 437 holds is its byte; one that only looks
    // like it (Greek beta, mu, the summation sign) is "?".
    {"Stra\xc3\x9f" "e", "Stra\xe1" "e", "STRA_E~1    "},        // ß
    {"Stra\xce\xb2" "e", "Stra?e", "STRA_E~1    "},             // Greek beta
    {"5\xc2\xb5s", "5\xe6s", "5_S~1       "},                  // micro sign
    {"5\xce\xbcs", "5?s", "5_S~1       "},                      // Greek mu
    {"\xce\xa3x", "\xe4x", "_X~1        "},                    // capital sigma
    {"\xe2\x88\x91x", "?x", "_X~1        "},                    // n-ary summation
    {"\xe2\x94\x9c\xe2\x94\x82\xe2\x95\x90", "\xc3\xb3\xcd", "___~1       "},  // ├│═
    {"\xd0\xb6\xd1\x83\xd0\xba", "???", "___~1       "},       // no character of the page
    {LongName(), LongName(), "LONGNA~1    "},
};

class CommandOddNames : public ::testing::TestWithParam<OddName> {};

TEST_P(CommandOddNames, HeaderAndEntryShowTheNameSafely) {
  const OddName& c = GetParam();
  TempDir t;
  MakeDir(t / c.name);
  MakeFile(t / c.name + "/x", 1);
  Outcome run = RunLine("DIR X:\\*.* /-p /-w /a /-o /s /-b /-l", t.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = Lines(run.out);  // also: no stray CR or LF

  EXPECT_NE(std::find(lines.begin(), lines.end(), " Directory of X:\\" + c.header), lines.end())
      << run.out;
  bool entry = false;
  for (const auto& l : lines)
    entry = entry || (l.compare(0, 12, c.alias) == 0 && l.find("<DIR>") == 13);
  EXPECT_TRUE(entry) << run.out;

  // The name stands as it is; read as GLIMMON reads the listing, it poses
  // as no line of its own: one file in the named directory, none elsewhere.
  Parsed p = ParseListing(run.out);
  ASSERT_EQ(p.dirs.size(), 2u);
  EXPECT_EQ(p.dirs[0].files, 0u);
  EXPECT_EQ(p.dirs[1].files, 1u);
  EXPECT_EQ(p.dirs[1].bytes, "1");
  EXPECT_EQ(p.dirs[1].header, "X:\\" + c.header);
  EXPECT_EQ(std::count(p.dirs[1].header.begin(), p.dirs[1].header.end(), '\\'), 1);
  EXPECT_EQ(p.volume.rfind(" Volume in drive X ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandOddNames, ::testing::ValuesIn(kOddNames));

TEST(CommandNames, AliasesInOneDirectoryAreUnique) {
  TempDir t;
  const std::vector<std::string> names = {"README.TXT", "readme.txt", "Readme.Txt",
                                          "report one.txt", "report two.txt", "REPORT~1.TXT"};
  for (const auto& n : names) MakeFile(t / n, 1);
  Outcome run = RunLine("DIR X:\\*.* /a", t.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> aliases;
  for (const auto& l : Lines(run.out))
    if (l.size() == 39 && l[35] == ':') aliases.push_back(l.substr(0, 12));
  // DOS order, case folded and bytes breaking ties: "README.TXT" "Readme.Txt" "readme.txt"
  // "report one.txt" "report two.txt" "REPORT~1.TXT"; the exact 8.3 name keeps its alias.
  EXPECT_EQ(aliases, (std::vector<std::string>{"README   TXT", "README~1 TXT", "README~2 TXT",
                                               "REPORT~2 TXT", "REPORT~3 TXT", "REPORT~1 TXT"}));
}

// Numbered aliases of many names that share their first characters: the
// numbers of one base run into those of the bases before it (FILE0~10 is
// FILE00's and FILE01's), as a plain search of the taken names finds them;
// names that already are such aliases keep them, and the numbers pass them.
TEST(CommandNames, NumberedAliasesOfSharedBasesAsAPlainSearchGivesThem) {
  TempDir t(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "");  // twelve thousand files, quickly
  const int kFiles = 12000;  // twelve bases of a thousand names each
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "file%05d.dat", i);
    MakeFile(t / name, 0);
  }
  const std::set<std::string> exact = {"FILE00~3", "FILE0~13", "FILE0~14", "FILE0~16",
                                       "FILE~150", "FILE~152", "FIL~1001", "FI~10005"};
  for (const std::string& e : exact) MakeFile(t / (e + ".DAT"), 0);
  Outcome run = RunLine("DIR X:\\", t.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> got;
  for (const auto& l : Lines(run.out))
    if (l.size() == 39 && l[35] == ':' && !exact.count(l.substr(0, 8))) got.push_back(l.substr(0, 8));
  std::set<std::string> taken = exact;
  std::map<std::string, int> last;
  std::vector<std::string> want;
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "FILE%02d", i / 1000);
    for (int n = last[name] + 1;; ++n) {
      std::string tail = "~" + std::to_string(n);
      std::string alias = std::string(name).substr(0, 8 - tail.size()) + tail;
      if (taken.insert(alias).second) {
        last[name] = n;
        want.push_back(alias);
        break;
      }
    }
  }
  EXPECT_EQ(got, want);
}

// Alphabetized as DIR /O:N was, in the locales without a collation of
// their own; bytes break the ties of letters that differ in case only.
TEST(CommandNames, NamesAreInDosOrderWithoutACollatingLocale) {
  TempDir t;
  for (const char* n : {"Music", "bin", "Documents", "apple", "Zebra", "_under", "Apple"}) MakeFile(t / n, 1);
  const std::vector<std::string> dos = {"Apple", "apple", "bin", "Documents", "Music", "Zebra", "_under"};
  for (const char* locale : {"C.UTF-8", "C", "POSIX"}) {
    Outcome run = RunLine("DIR X:\\ /B", t.path(), WithEnv("LC_ALL", locale));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out), dos) << locale;
  }
}

// A locale of its own, compiled into a private folder: the machine may have
// none installed but C, C.UTF-8 and POSIX.
TEST(CommandNames, ACollatingLocaleKeepsItsOwnOrder) {
  const std::string locale = "en_US.UTF-8";
  TempDir locales;
  Outcome made = ::glimmon::testing::RunWithoutTerminal(
      "/usr/bin/localedef", {"-i", "en_US", "-f", "UTF-8", locales / locale});
  ASSERT_EQ(made.status, 0) << made.err;
  setenv("LOCPATH", locales.path().c_str(), 1);
  locale_t collating = newlocale(LC_COLLATE_MASK, locale.c_str(), nullptr);
  unsetenv("LOCPATH");
  ASSERT_NE(collating, nullptr);
  std::vector<std::string> names = {"Music", "bin", "Documents", "apple", "Zebra", "_under"};
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    int c = strcoll_l(a.c_str(), b.c_str(), collating);
    return c != 0 ? c < 0 : a < b;
  });
  freelocale(collating);
  // The locale's order must differ from DOS order, or this shows nothing.
  ASSERT_NE(names, (std::vector<std::string>{"apple", "bin", "Documents", "Music", "Zebra", "_under"}));
  TempDir t;
  for (const std::string& n : names) MakeFile(t / n, 1);
  RunOptions options = WithEnv("LC_ALL", locale);
  options.env.emplace_back("LOCPATH", locales.path());
  Outcome run = RunLine("DIR X:\\ /B", t.path(), options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), names);
}

}  // namespace
}  // namespace glimmon::command::testing
