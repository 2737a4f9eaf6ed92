#include "report/report_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "codepage/glyphs.h"
#include "flow/contact.h"
#include "flow/flow.h"
#include "report/format.h"
#include "model/branch_table.h"

namespace glimmon {
namespace {

constexpr size_t kNameWidth = 10;
// Smallest widths of the two parts of a number field: "BYTES" above the
// byte part, a file count right-justified in 7.
constexpr size_t kMinByteWidth = 5;
constexpr size_t kMinFileWidth = 7;
constexpr int64_t kWidestMargin = 10;
constexpr int64_t kPageWidth = 79;

std::string Blanks(int64_t count) {
  return count > 0 ? std::string(static_cast<size_t>(count), ' ') : std::string();
}

// A size field's two counts without their alignment: the bytes grouped with
// commas, the file count as digits. The texts stay in the table; only their
// lengths are taken, so the pass over every row copies nothing.
struct Counts {
  std::string_view bytes, files;  // the bytes still ungrouped, both without leading blanks
  size_t grouped = 0;             // the bytes' length once grouped
};

Counts ReadCounts(const Glimmon& g, int64_t row) {
  branch::RowCountsView counts = branch::CountsView(g, row);
  std::string_view bytes = WithoutLeadingBlanks(counts.bytes);
  std::string_view files = WithoutLeadingBlanks(counts.files);
  return {bytes, files, GroupedLength(bytes)};
}

// The two parts of every number field. Seven columns for the files and at
// least five for the bytes, as the drive's totals need; either part widens
// so that no count anywhere in the table loses a digit, and the file part
// keeps at least one blank before its count, so that the two counts never
// run together.
struct FieldWidths {
  size_t bytes = kMinByteWidth, files = kMinFileWidth;
  void Fit(const Counts& c) {
    bytes = std::max(bytes, c.grouped);
    files = std::max(files, c.files.size() + 1);
  }
  // The field appended to `out`.
  void AppendField(std::string& out, const Counts& c) const {
    if (c.grouped < bytes) out.append(bytes - c.grouped, ' ');
    AppendGrouped(out, c.bytes);
    if (c.files.size() < files) out.append(files - c.files.size(), ' ');
    out += c.files;
  }
};

std::string TitleLine() {
  std::string line = std::string(kProgramName).substr(0, kNameWidth);
  line.resize(kNameWidth, ' ');
  line += kVersion;
  line += Blanks(10);
  line += contact::kReportContact;
  return line;
}

std::string DateLine(Glimmon& g) {
  return "This tree is accurate as of " + g.machine.clock.Time().substr(0, 5) + " on " + g.machine.clock.Date() +
         ". It lists" + NumberItem(g.DirectoryCount) + "director" + (g.DirectoryCount == 1 ? "y." : "ies.");
}

std::string VolumeLine(Glimmon& g) {
  std::string volume = g.BranchTable.Get(0, branch::kVolumeLine);
  std::string line = volume.empty() ? "Volume in drive " + g.DriveSpec + " has no label." : TrimLeading(volume);
  return line + g.BranchTable.Get(0, branch::kSerialLine);
}

// A report read long after the run must not pass the directories it could
// not read off as empty ones.
std::string UnreadNote(int64_t count) {
  return std::to_string(count) + (count == 1 ? " directory could not be read; its"
                                             : " directories could not be read; their") +
         " bytes and files are not in this report.";
}

}  // namespace

int WriteSeparator(TextWriter& report) {
  StageScope scope(stage::kSeparator);
  report.WriteLine();
  report.WriteLine(std::string(kRuleLength, glyph::kDoubleLine));
  report.WriteLine();
  return 3;
}

void WriteReport(Glimmon& g) {
  StageScope scope(stage::kReportWriter);
  TextTable& table = g.BranchTable;

  g.progress.WritingReport();
  TextWriter report(kReportFile);
  g.ReportLines = 0;
  auto write = [&](std::string_view line) {
    report.WriteLine(line);
    ++g.ReportLines;
  };

  write(TitleLine());
  write(std::string(kRuleLength, glyph::kDoubleLine));
  write(DateLine(g));
  write(VolumeLine(g));
  write("");

  // Layout: the number fields are as wide as the widest count needs.
  int64_t LeftMargin = kWidestMargin;
  FieldWidths widths;
  widths.Fit(ReadCounts(g, 0));
  for (int64_t r : branch::DirectoryRows(g)) widths.Fit(ReadCounts(g, r));
  std::string line;
  widths.AppendField(line, ReadCounts(g, 0));
  table.Set(0, branch::kTotals, TrimLeading(line));
  const int64_t NumberWidth = static_cast<int64_t>(widths.bytes + widths.files);
  for (int i = 0; i < 10; ++i)
    if (LeftMargin + g.TreeWidth + NumberWidth + 2 > kPageWidth) --LeftMargin;
  SetReportWidth(g, LeftMargin + g.TreeWidth + 2 + NumberWidth);

  // Column header: BYTES and FILES end above the last digits of their parts.
  write(Blanks(LeftMargin + g.TreeWidth) + PadLeft("BYTES", widths.bytes + 2) + PadLeft("FILES", widths.files));
  write("");
  // Each row's line is built in one buffer; its number field, in report
  // form, also goes back into the table.
  const size_t margin = static_cast<size_t>(std::max<int64_t>(LeftMargin, 0));
  for (int64_t r : branch::DirectoryRows(g)) {
    std::string_view tree = table.ViewAt(r, branch::kTreeLine);
    const size_t pad = static_cast<size_t>(std::max<int64_t>(g.TreeWidth - static_cast<int64_t>(tree.size()) + 2, 0));
    // The blanks and the tree line in one go: the line is rebuilt for
    // every row, and appends of blanks one by one cost more than the row.
    line.resize(margin + tree.size() + pad);
    std::memset(line.data(), ' ', margin);
    std::memcpy(line.data() + margin, tree.data(), tree.size());
    std::memset(line.data() + margin + tree.size(), ' ', pad);
    const size_t field_at = line.size();
    widths.AppendField(line, ReadCounts(g, r));
    table.SetAt(r, branch::kSize, std::string_view(line).substr(field_at));
    write(line);
  }
  if (g.DirectoryCount > 1) {
    write("");
    // "Totals:" ends where the number fields begin.
    write(Blanks(LeftMargin + g.TreeWidth - 7) + "Totals:  " + table.Get(0, branch::kTotals));
  }
  if (g.UnreadDirectories > 0) {
    // Right below the totals; with no totals line, where it would stand.
    if (g.DirectoryCount <= 1) write("");
    write(UnreadNote(g.UnreadDirectories));
  }
  g.ReportLines += WriteSeparator(report);
  report.Close();
  g.ReportWritten = report.Written();
  g.ReportFile = report.Identity();

  if (!g.ReportWritten) {
    // The failure has been reported once; now the end says it in words.
    g.progress.ReportNotWritten(report.Failure());
    return;
  }
  g.progress.ReportWritten();
  PlayCue(g, 1);
}

}  // namespace glimmon
