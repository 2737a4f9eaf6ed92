#include "tree/tree.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/glyphs.h"
#include "model/branch_table.h"

namespace glimmon {
namespace {

// The pieces of the drawing, one slot of four characters each.
using namespace glyph;
constexpr char kFiller = kHorizontal;  // ─ lays out every slot
constexpr char kLastBranch[] = {kCorner, kHorizontal, kHorizontal, kHorizontal};  // └─── no later sibling
constexpr char kMiddleBranch[] = {kTee, kHorizontal, kHorizontal, kHorizontal};   // ├─── a later sibling follows
constexpr char kPassThrough[] = {kVertical, ' ', ' ', ' '};                       // │    a level above the row's own
constexpr char kLastMark = kCorner;   // └ starts a last branch
constexpr char kBarMark = kVertical;  // │ a bar that may hang below it
constexpr size_t kSlot = 4;

// The tree lines of all rows, changed in place in the table, so that
// passes B and C work on plain characters without a table access each.
struct Lines {
  std::vector<int> depth;    // by row; row 0 unused
  std::vector<char*> start;  // where each row's line starts in the table

  size_t Rows() const { return depth.size() - 1; }
  // The first character of slot `level` (counted from 1) of `row`; only
  // drawn slots (level <= depth) are asked for.
  char* Slot(size_t row, int level) { return start[row] + static_cast<size_t>(level - 1) * kSlot; }
  // A piece replaces the slot's characters; the line keeps its length.
  void Place(size_t row, int level, std::string_view piece) {
    std::copy(piece.begin(), piece.end(), Slot(row, level));
  }
};

// Pass A: every slot filled, then the name; TreeWidth the longest line.
// The lines go into the table at once at their final length; the next
// passes change their characters there.
void LayOut(Glimmon& g, Lines& lines) {
  size_t rows = lines.Rows();
  std::string line;
  lines.start.assign(rows + 1, nullptr);
  for (size_t r = 1; r <= rows; ++r) {
    line.assign(static_cast<size_t>(lines.depth[r]) * kSlot, kFiller);
    line += g.BranchTable.ViewAt(static_cast<int64_t>(r), branch::kName);
    g.BranchTable.SetAt(static_cast<int64_t>(r), branch::kTreeLine, line);
    g.TreeWidth = std::max(g.TreeWidth, static_cast<int64_t>(line.size()));
    std::span<char> stored = g.BranchTable.CharsAt(static_cast<int64_t>(r), branch::kTreeLine);
    lines.start[r] = stored.data();
    // A line the table could not take is left undrawn rather than drawn short.
    if (stored.size() < static_cast<size_t>(lines.depth[r]) * kSlot) lines.depth[r] = 0;
  }
}

// The passes below go over the rows once each, every level of a row at
// once: a level's state is as the rows passed so far have left it, and a
// row leaves every level deeper than its own as a row of no depth would.
// Each level then fares as it would in a pass of its own, and the rows'
// lines are gone over twice in all, however deep the tree.

// Pass B, rows bottom to top: the row's own slot gets its branch, every
// slot of a level above the row's own a bar.
void DrawConnectors(Lines& lines, int levels) {
  // By level: a row of that depth follows below, before any shallower one.
  std::vector<char> sibling_below(static_cast<size_t>(levels) + 1, 0);
  int deepest = 0;  // no level deeper than this one has a sibling below
  for (size_t r = lines.Rows(); r >= 1; --r) {
    const int v = lines.depth[r];
    // The rows above belong to other groups of siblings at the levels
    // deeper than this row's.
    for (int d = v + 1; d <= deepest; ++d) sibling_below[static_cast<size_t>(d)] = 0;
    for (int d = 1; d < v; ++d) lines.Place(r, d, std::string_view(kPassThrough, kSlot));
    if (v >= 1) {
      char& below = sibling_below[static_cast<size_t>(v)];
      lines.Place(r, v, std::string_view(below ? kMiddleBranch : kLastBranch, kSlot));
      below = 1;
    }
    deepest = v;
  }
}

// Pass C, rows top to bottom: the bars below a last branch become blanks.
// Only drawn slots are looked at: a row shallower than a level has no slot
// there, and its name is never read or changed as a piece.
void ClearBelowLast(Lines& lines, int levels) {
  // By level: a last branch stands above, with only deeper rows between.
  std::vector<char> below_last(static_cast<size_t>(levels) + 1, 0);
  int deepest = 0;  // no level deeper than this one is below a last branch
  for (size_t r = 1; r <= lines.Rows(); ++r) {
    const int v = lines.depth[r];
    for (int d = v + 1; d <= deepest; ++d) below_last[static_cast<size_t>(d)] = 0;
    for (int d = 1; d <= v; ++d) {
      char& first = *lines.Slot(r, d);
      char& state = below_last[static_cast<size_t>(d)];
      if (first == kLastMark) {
        state = 1;
      } else if (first == kBarMark) {
        if (state) first = ' ';
      } else {
        state = 0;
      }
    }
    deepest = v;
  }
}

}  // namespace

void RefineTree(Glimmon& g) {
  size_t rows = g.DirectoryCount > 0 ? static_cast<size_t>(g.DirectoryCount) : 0;
  Lines lines;
  lines.depth.assign(rows + 1, 0);
  for (size_t r = 1; r <= rows; ++r) lines.depth[r] = std::max(0, branch::Depth(g, static_cast<int64_t>(r)));
  // Levels as deep as the deepest row: a deeper one would draw nothing.
  int levels = 0;
  for (int v : lines.depth) levels = std::max(levels, v);
  LayOut(g, lines);
  DrawConnectors(lines, levels);
  ClearBelowLast(lines, levels);
}

}  // namespace glimmon
