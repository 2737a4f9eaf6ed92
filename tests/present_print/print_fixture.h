// Shared pieces of the printing tests: the report fixtures, the expected
// printer streams, and a print menu run the way the main menu enters it.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "flow/flow.h"
#include "present/print_menu.h"
#include "model/branch_table.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {

inline std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(GLIMMON_SOURCE_DIR) + "/tests/present_print/" + relative,
                   std::ios::binary);
  EXPECT_TRUE(in) << relative;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The printer stream a case must produce, from expected/.
inline std::string ExpectedPrintout(const std::string& name) { return SourceFile("expected/" + name); }
// A report file from reports/, as the report writer leaves it.
inline std::string ReportFixture(const std::string& name) { return SourceFile("reports/" + name); }

// A report of `count` lines "Report line 1", "Report line 2", ...
inline std::string NumberedReport(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Report line " + std::to_string(i) + "\r\n";
  return text;
}

// GLIMMON.TXT and its width, as the report writer leaves them.
inline void PlaceReport(InProcess& p, const std::string& report, int width) {
  p.dir.Write("GLIMMON.TXT", report);
  p.g.BranchTable.Create(1, branch::kLastColumn);
  SetReportWidth(p.g, width);
}

// The print menu under the frame, as the main menu's "P" enters it.
inline int RunPrintMenu(InProcess& p) {
  return p.Run([](Glimmon& g) {
    DrawScreenFrame(g);
    PrintMenu(g);
  });
}

// The text window's rows 4-25, for failure messages and emptiness checks.
inline std::string WindowText(const InProcess& p) {
  std::string text;
  for (int r = 4; r <= 25; ++r) text += p.Row(r) + "\n";
  return text;
}

inline bool WindowEmpty(const InProcess& p) {
  return WindowText(p) == std::string(22, '\n');
}

// The row at which `text` begins a row of the window, or 0.
inline int FindRow(const InProcess& p, const std::string& text) {
  for (int r = 4; r <= 25; ++r)
    if (p.Row(r).rfind(text, 0) == 0) return r;
  return 0;
}

}  // namespace glimmon::testing
