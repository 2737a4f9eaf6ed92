// Names in the report and the ranking: a character code page 437 holds is
// itself in both forms of the report; any other is "?", also one that only
// looks like a character of the page, so that two different names never
// read as one.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/batch/batch_harness.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

struct Name {
  std::string disk;   // UTF-8 on disk
  std::string cp437;  // in GLIMMON.TXT
  std::string utf8;   // in --utf8 and --largest
};

const Name kNames[] = {
    {"caf\u00e9", "caf\x82", "caf\u00e9"},
    {"Stra\u00dfe", "Stra\xe1" "e", "Stra\u00dfe"},  // sharp s
    {"Stra\u03b2e", "Stra?e", "Stra?e"},             // Greek beta beside it
    {"5\u00b5s", "5\xe6s", "5\u00b5s"},              // micro sign
    {"6\u03bcs", "6?s", "6?s"},                      // Greek mu
    {"\u03a3um", "\xe4um", "\u03a3um"},              // capital sigma
    {"\u2211all", "?all", "?all"},                   // n-ary summation
    {"box\u251c\u2502\u2550", "box\xc3\xb3\xcd", "box\u251c\u2502\u2550"},
    {"\u0436\u0443\u043a", "???", "???"},
};

TEST(BatchNames, EachNameIsItsOwnCharactersOrAQuestionMark) {
  TempDir dir;
  const fs::path drive = dir.path() / "drive";
  for (const Name& n : kNames) MakeFile(drive / n.disk / "f", 3);
  fs::create_directories(dir.path() / "work");
  const BatchOptions in(dir.path() / "work");

  BatchOutcome report = RunGlimmon({"--report", "-o", "-", drive.string()}, in);
  BatchOutcome utf8 = RunGlimmon({"--report", "--utf8", "-o", "-", drive.string()}, in);
  BatchOutcome largest = RunGlimmon({"--largest", "20", drive.string()}, in);
  ASSERT_EQ(report.status, 0) << report.err;
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  ASSERT_EQ(largest.status, 0) << largest.err;
  for (const Name& n : kNames) {
    // A branch's name stands after its connector and before the blanks of
    // the byte column.
    EXPECT_NE(report.out.find("\xc4\xc4\xc4" + n.cp437 + " "), std::string::npos) << n.utf8 << "\n" << report.out;
    EXPECT_NE(utf8.out.find("\u2500\u2500\u2500" + n.utf8 + " "), std::string::npos) << n.utf8 << "\n" << utf8.out;
    EXPECT_NE(largest.out.find("/" + n.utf8 + "\n"), std::string::npos) << n.utf8 << "\n" << largest.out;
  }
  EXPECT_EQ(WithoutTime(utf8.out), Cp437ReportToUtf8(WithoutTime(report.out)));
}

}  // namespace
}  // namespace glimmon::testing
