// Files that are no report, or a report cut short, are refused with a
// reason; what may stand in a report that other runs write is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readback/report_reader.h"
#include "tests/readback/readback_fixture.h"

namespace glimmon::testing {
namespace {

const std::vector<TreeDir> kTree = {{"C:\\", 0, "3", 1}, {"DOCS", 1, "12345", 1}, {"LETTERS", 2, "6144", 2}, {"SRC", 1, "0", 0}};

std::string Refusal(const std::string& text) {
  readback::StoredReport report;
  std::string error;
  if (readback::ParseReport(text, report, error)) return "(read)";
  return error;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(ReadBack, AReportCutAnywhereIsCutShort) {
  for (bool utf8 : {false, true}) {
    const std::string whole = ReportOf(kTree, utf8);
    std::vector<size_t> ends;  // after each line
    for (size_t at = whole.find('\n'); at != std::string::npos; at = whole.find('\n', at + 1)) ends.push_back(at + 1);
    for (size_t cut : ends) {
      if (cut == whole.size()) continue;
      EXPECT_TRUE(Refusal(whole.substr(0, cut)).starts_with("cut short")) << cut << ": " << Refusal(whole.substr(0, cut));
      // Inside a line (and, in UTF-8, inside a character).
      EXPECT_TRUE(Refusal(whole.substr(0, cut - 3)).starts_with("cut short")) << cut - 3 << ": " << Refusal(whole.substr(0, cut - 3));
    }
  }
}

TEST(ReadBack, WhatIsNoReportIsRefusedWithItsReason) {
  const std::string report = ReportOf(kTree, false);
  std::string binary;
  for (int i = 0; i < 512; ++i) binary += static_cast<char>(i * 7);
  struct Case {
    std::string what, text, reason;
  };
  const Case cases[] = {
      {"empty", "", "no GLIMMON report: the file is empty"},
      {"text", "Dear reader,\nthis is a letter.\n", "no GLIMMON report: it does not begin with GLIMMON's title line"},
      {"binary", binary, "no GLIMMON report: it does not begin with GLIMMON's title line"},
      {"no rule", Replace(report, std::string(76, '\xCD'), std::string(76, '=')),
       "no GLIMMON report: line 2 is not the double rule under its title"},
      {"no totals", Replace(report, "Totals:", "Sum:   "), "cut short: no totals line"},
      {"a line shifted", Replace(report, "\xC0\xC4\xC4\xC4LETTERS", " \xC0\xC4\xC4\xC4LETTERS"),
       "line 10 does not line up with the column heading"},
      {"a wrong connector", Replace(report, "\xC3\xC4\xC4\xC4" "DOCS", "\xC0\xC4\xC4\xC4" "DOCS"),
       "line 9 is not drawn as its tree calls for"},
      {"a miscount", Replace(report, "lists 4 directories", "lists 5 directories"),
       "line 3 says it lists 5 directories, but the tree has 4"},
      {"a count that is not one", Replace(report, "12,345", "12.345"), "line 9 has no byte count in the BYTES column"},
      {"text after the end", report + "more\r\n", "line 17 follows the closing rule"},
      {"a level skipped", Replace(report, "\xC0\xC4\xC4\xC4LETTERS", "    \xC0\xC4\xC4\xC4LET"),
       "line 10 lies more than one level below the line above it"},
      {"a name where the root should be", Replace(report, "C:\\", "   "), "line 8 is not the tree's root"},
      {"UTF-8 that is not code page 437", Replace(ReportOf(kTree, true), "DOCS", "D\u2603CS"),
       "no GLIMMON report: line 9 is not code page 437 text in UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.text), c.reason) << c.what;
}

// Whatever one byte of a report is changed to, the reader reads it or
// refuses it with a reason; it never reads past a line or gives up silently.
TEST(ReadBack, EveryOneByteChangeIsReadOrRefused) {
  for (bool utf8 : {false, true}) {
    const std::string report = ReportOf(kTree, utf8);
    for (size_t at = 0; at < report.size(); ++at) {
      for (char to : {' ', '0', '9', ',', '\n', '\r', 'x', '\xB3', '\xC4', '\xC0', '\x80'}) {
        std::string text = report;
        text[at] = to;
        readback::StoredReport read;
        std::string error;
        if (readback::ParseReport(text, read, error)) {
          EXPECT_FALSE(read.directories.empty()) << at;
        } else {
          EXPECT_FALSE(error.empty()) << at << " " << int(to);
        }
      }
    }
  }
}

// Lines that other runs may write are no reason to refuse: a folder's
// path as the volume's label, and a note below the totals.
TEST(ReadBack, AVolumeLabelPathAndANoteBelowTheTotalsAreRead) {
  for (bool utf8 : {false, true}) {
    std::string eol = utf8 ? "\n" : "\r\n";
    std::string text = ReportOf(kTree, utf8);
    text = Replace(text, "Volume in drive C is TEST", "Volume in drive C is /some/path");
    size_t totals = text.find("Totals:");
    text.insert(text.find('\n', totals) + 1,
                "3 directories could not be read; their bytes and files are not in this report." + eol);
    readback::StoredReport report;
    std::string error;
    ASSERT_TRUE(readback::ParseReport(text, report, error)) << error;
    EXPECT_EQ(Describe(report), Describe(kTree));
  }
}

}  // namespace
}  // namespace glimmon::testing
