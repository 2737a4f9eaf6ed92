/*
 * Turns the text of a stored report into its directories, with names, depths and plain digit
 * counts. ParseReport splits the text, and Reader::Run then goes through the lines from top to
 * bottom. The column heading fixes the widths by which each directory line is taken apart, and the
 * root line fixes the left margin for those after it. TreeFits comes last, because the column
 * widths and connectors can be judged only when the rows are known. The first check that fails
 * puts its reason in the error text and ends the run.
 */
#include "readback/report_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "codepage/cp437.h"
#include "codepage/glyphs.h"
#include "codepage/utf8.h"
#include "model/glimmon.h"
#include "readback/report_lines.h"

namespace glimmon::readback {
namespace {

constexpr std::string_view kDateStart = "This tree is accurate as of ";
constexpr std::string_view kCount = ". It lists ";
constexpr std::string_view kVolumeStart = "Volume in";
constexpr std::string_view kTotals = "Totals:";
// Columns per tree level: a name at depth 2 starts 8 columns right of the margin.
constexpr size_t kSlot = 4;
constexpr size_t kMinByteWidth = 5;  // the writer's narrowest byte column

// A plain range test, so bytes above 127, negative where char is signed, are simply not digits;
// std::isdigit must not be given them.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view TrimLeft(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// "1,234,567" to "1234567": one to three digits, then groups of three.
std::optional<std::string> Ungrouped(std::string_view grouped) {
  std::string digits;
  for (size_t pos = 0;;) {
    size_t comma = grouped.find(',', pos);
    std::string_view group = grouped.substr(pos, comma == std::string_view::npos ? comma : comma - pos);
    bool first = pos == 0;
    // An empty text fails at its first group, "1234" because that group is too long, and "12,34"
    // because a later group has only two digits.
    if (group.empty() || !std::all_of(group.begin(), group.end(), IsDigit) ||
        (first ? group.size() > 3 : group.size() != 3))
      return std::nullopt;
    digits += group;
    if (comma == std::string_view::npos) return digits;
    pos = comma + 1;
  }
}

// One drawn slot of a tree line.
enum class Slot : uint8_t { kBar, kBlank, kTee, kCorner, kOther };
Slot SlotAt(std::string_view line, size_t at) {
  using namespace glyph;
  // Directory passes the line cut off at its byte count, so a slot that would reach into the
  // number is refused here.
  if (at + kSlot > line.size()) return Slot::kOther;
  std::string_view s = line.substr(at, kSlot);
  const char h = kHorizontal;
  if (s == std::string_view("\xB3   ", 4)) return Slot::kBar;
  if (s == "    ") return Slot::kBlank;
  if (s[1] == h && s[2] == h && s[3] == h) return s[0] == kTee ? Slot::kTee : s[0] == kCorner ? Slot::kCorner : Slot::kOther;
  return Slot::kOther;
}

// What the layout checks need of a directory line; its slots are read
// again from the line itself.
struct Parsed {
  uint32_t line;         // 1-based, for the reasons
  uint32_t token_width;  // width of the grouped byte count
  uint32_t name_end;     // column after the name's last character
  // Points into the text held through Lines, which must outlive the Reader.
  std::string_view text;
};

class Reader {
 public:
  Reader(const Lines& lines, StoredReport& report, std::string& error)
      : lines_(lines), report_(report), error_(error) {}
  bool Run();

 private:
  // Returns false so that a check can store its reason and leave in one statement.
  bool Fail(std::string reason) {
    error_ = std::move(reason);
    return false;
  }
  bool FailAt(size_t line, const std::string& what) { return Fail("line " + std::to_string(line) + " " + what); }
  bool Heading(std::string_view line);
  bool Directory(size_t number, std::string_view line, bool root);
  bool Counts(size_t number, std::string_view line, StoredDirectory& dir, size_t& token_width);
  bool TreeFits(size_t totals_width);

  const Lines& lines_;
  StoredReport& report_;
  std::string& error_;
  // Heading sets the first two and the root's line sets margin_; other directory lines can be read
  // only after that.
  size_t width_ = 0, file_width_ = 0, margin_ = 0;
  // Row for row with report_.directories; TreeFits uses one index for both.
  std::vector<Parsed> parsed_;
};

bool Reader::Heading(std::string_view line) {
  // Blanks, BYTES, blanks, FILES: the line is as wide as every directory
  // line, and FILES ends above the last digit of the file counts.
  size_t files = line.size() >= 5 ? line.size() - 5 : std::string_view::npos;
  size_t bytes = line.rfind("BYTES");
  if (files == std::string_view::npos || line.substr(files) != "FILES" || bytes == std::string_view::npos ||
      bytes + 5 >= files || TrimLeft(line.substr(0, bytes)).size() || TrimLeft(line.substr(bytes + 5, files - bytes - 5)).size())
    return FailAt(6, "is not the column heading (BYTES  FILES)");
  width_ = line.size();
  // The columns right of BYTES: in a line of 47 where BYTES ends at column 40, the file column is
  // 7 wide.
  file_width_ = line.size() - (bytes + 5);
  return true;
}

// The number field, read from the right: the file count right-aligned in
// the file column, and before it the byte count, which the blanks in front
// of the column part from the name.
bool Reader::Counts(size_t number, std::string_view line, StoredDirectory& dir, size_t& token_width) {
  // In range because Directory has already compared the line's length with width_.
  std::string_view files = line.substr(width_ - file_width_);
  std::string_view count = TrimLeft(files);
  // Equal sizes mean that no blank stands before the count, so it could run together with the byte
  // count.
  if (count.empty() || count.size() == files.size() || !std::all_of(count.begin(), count.end(), IsDigit))
    return FailAt(number, "has no file count in the FILES column");
  size_t end = width_ - file_width_, start = end;
  while (start > 0 && (IsDigit(line[start - 1]) || line[start - 1] == ',')) --start;
  // With "  1,204" before a file column of "      3", the walk stops at the blank; bytes becomes
  // "1204", files "3" and token_width 5.
  std::optional<std::string> bytes = Ungrouped(line.substr(start, end - start));
  if (!bytes || start == 0 || line[start - 1] != ' ') return FailAt(number, "has no byte count in the BYTES column");
  dir.bytes = std::move(*bytes);
  dir.files = std::string(count);
  token_width = end - start;
  return true;
}

bool Reader::Directory(size_t number, std::string_view line, bool root) {
  if (line.size() != width_) return FailAt(number, "does not line up with the column heading");
  StoredDirectory dir;
  size_t token_width = 0;
  if (!Counts(number, line, dir, token_width)) return false;
  Parsed p{static_cast<uint32_t>(number), static_cast<uint32_t>(token_width), 0, line};
  // The column where the byte count starts; slots and name must end before it.
  const size_t field = width_ - file_width_ - token_width;
  size_t at;
  if (root) {
    margin_ = line.find_first_not_of(' ');
    at = margin_;
  } else {
    if (line.substr(0, margin_).find_first_not_of(' ') != std::string_view::npos)
      return FailAt(number, "does not line up with the root");
    at = margin_;
    // Each slot adds a level until a tee or corner ends the run: a bar slot and then a tee give
    // depth 2. Running out of slots gives kOther, so the loop ends.
    for (;;) {
      Slot s = SlotAt(line.substr(0, field), at);
      if (s == Slot::kOther) return FailAt(number, "has no tree connector");
      at += kSlot;
      ++dir.depth;
      if (s == Slot::kTee || s == Slot::kCorner) break;
    }
    int above = report_.directories.back().depth;
    // A row may go down one level at most but may come back up by many; TreeFits relies on this
    // when it looks up the ancestors.
    if (dir.depth > above + 1) return FailAt(number, "lies more than one level below the line above it");
  }
  if (at > field) return FailAt(number, "does not line up with the column heading");
  std::string_view name = TrimRight(line.substr(at, field - at));
  // A line with nothing but counts leaves the root's name empty and is refused; the names below
  // the root may be empty or hold blanks.
  if (root && (name.empty() || name.find(' ') != std::string_view::npos)) return FailAt(number, "is not the tree's root");
  dir.name = std::string(name);
  p.name_end = static_cast<uint32_t>(at + name.size());
  parsed_.push_back(std::move(p));
  report_.directories.push_back(std::move(dir));
  return true;
}

// The column layout the writer chose and the drawn tree must agree with
// what the lines hold: every name ends two blanks before the widest byte
// count, and every connector is the one the depths call for.
bool Reader::TreeFits(size_t totals_width) {
  // The totals count too, as a sum can be wider than the count in any row.
  size_t byte_width = std::max(kMinByteWidth, totals_width);
  for (const Parsed& p : parsed_) byte_width = std::max<size_t>(byte_width, p.token_width);
  // Also keeps the unsigned subtraction below from wrapping.
  if (width_ < file_width_ + byte_width + 2) return Fail("the columns do not fit the column heading");
  // With width 47, file column 7 and byte column 9, names must end by column 29.
  const size_t tree_end = width_ - file_width_ - byte_width - 2;
  const size_t rows = parsed_.size();
  // A later sibling follows when, below the row, its depth comes again
  // before any shallower row.
  std::vector<char> later(rows, 0);
  std::vector<char> seen;
  // Goes from the bottom up. Depths 0, 1, 2, 1 give later = 0, 1, 0, 0: only the second row has a
  // sibling below it, so it needs a tee and the last two need corners.
  for (size_t r = rows; r-- > 0;) {
    size_t v = static_cast<size_t>(report_.directories[r].depth);
    if (seen.size() < v + 1) seen.resize(v + 1, 0);
    later[r] = seen[v];
    seen[v] = 1;
    // Deeper rows below this one lie in its own subtree and must not count as siblings of rows
    // above it.
    std::fill(seen.begin() + static_cast<long>(v) + 1, seen.end(), 0);
    seen.resize(v + 1);
  }
  std::vector<char> ancestor_later;  // by level, of the rows above
  for (size_t r = 0; r < rows; ++r) {
    const Parsed& p = parsed_[r];
    if (p.name_end > tree_end) return FailAt(p.line, "does not line up with the column heading");
    size_t v = static_cast<size_t>(report_.directories[r].depth);
    // Levels count from 1, as the root has no slot: with margin_ 5, level 2 is read at column 9.
    auto slot = [&](size_t level) { return SlotAt(p.text, margin_ + (level - 1) * kSlot); };
    // Drops what a previous, deeper branch left behind.
    ancestor_later.resize(v + 1);
    for (size_t k = 1; k < v; ++k)
      if (slot(k) != (ancestor_later[k] ? Slot::kBar : Slot::kBlank)) return FailAt(p.line, "is not drawn as its tree calls for");
    // The row's own connector: a tee if a sibling follows, otherwise a corner.
    if (v > 0 && slot(v) != (later[r] ? Slot::kTee : Slot::kCorner)) return FailAt(p.line, "is not drawn as its tree calls for");
    if (v > 0) ancestor_later[v] = later[r];
  }
  return true;
}

bool Reader::Run() {
  const size_t n = lines_.Count();
  std::string_view date = n > 2 ? lines_.At(2) : std::string_view();
  if (!date.starts_with(kDateStart)) return n > 2 ? FailAt(3, "is not the date line") : Fail("cut short: no date line");
  size_t count_at = date.find(kCount);
  if (count_at == std::string_view::npos) return FailAt(3, "does not say how many directories it lists");
  std::string_view listed = date.substr(count_at + kCount.size());
  listed = listed.substr(0, listed.find(' '));
  if (n < 7) return Fail("cut short: no column heading");
  if (!lines_.At(3).starts_with(kVolumeStart)) return FailAt(4, "is not the volume line");
  if (!lines_.At(4).empty() || !lines_.At(6).empty()) return FailAt(lines_.At(4).empty() ? 7 : 5, "is not empty");
  if (!Heading(lines_.At(5))) return false;
  size_t i = 7;
  for (; i < n && !lines_.At(i).empty(); ++i)
    if (!Directory(i + 1, lines_.At(i), i == 7)) return false;
  if (i == n) return Fail("cut short: the directories do not end");
  const size_t directories = report_.directories.size();
  if (directories == 0) return FailAt(8, "is not the tree's root");
  // Compared as text, so the number must be written in plain digits, without commas or leading
  // zeros.
  if (listed != std::to_string(directories))
    return FailAt(3, "says it lists " + std::string(listed) + " directories, but the tree has " + std::to_string(directories));
  ++i;
  size_t totals_width = 0;
  // The report writer leaves out the totals line for a single directory.
  if (directories > 1) {
    if (i == n || lines_.At(i).find(kTotals) == std::string_view::npos) return Fail("cut short: no totals line");
    std::string_view totals = TrimLeft(lines_.At(i).substr(lines_.At(i).find(kTotals) + kTotals.size()));
    // The width of the grouped byte total: 9 for "1,234,567      42". With no blank after it the
    // width is 0 and the rows alone decide.
    totals_width = totals.find(' ') == std::string_view::npos ? 0 : totals.find(' ');
    ++i;
  }
  // Notes about the totals may follow them; the closing rule ends the report.
  const std::string rule(kRuleLength, glyph::kDoubleLine);
  while (i < n && lines_.At(i) != rule) ++i;
  if (i == n) return Fail("cut short: no closing rule");
  // Exactly one empty line must follow the rule, as WriteSeparator writes it.
  if (i + 1 == n || !lines_.At(i + 1).empty()) return Fail("cut short: nothing after the closing rule");
  if (i + 2 != n) return FailAt(i + 3, "follows the closing rule");
  return TreeFits(totals_width);
}

}  // namespace

bool ParseReport(std::string_view text, StoredReport& report, std::string& error) {
  // Clears earlier results. After a failure the report may still hold the rows read before it, so
  // use it only when true is returned.
  report = StoredReport{};
  Lines lines;
  if (!lines.Split(text, report.utf8, error)) return false;
  return Reader(lines, report, error).Run();
}

}  // namespace glimmon::readback
