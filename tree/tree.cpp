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
// passes B and C work on plain characters, level by level, without a
// table access each.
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
    line += g.BranchTable.View(r, branch::kName);
    g.BranchTable.Set(r, branch::kTreeLine, line);
    g.TreeWidth = std::max(g.TreeWidth, static_cast<int64_t>(line.size()));
    std::span<char> stored = g.BranchTable.Chars(r, branch::kTreeLine);
    lines.start[r] = stored.data();
    // A line the table could not take is left undrawn rather than drawn short.
    if (stored.size() < static_cast<size_t>(lines.depth[r]) * kSlot) lines.depth[r] = 0;
  }
}

// Pass B, per level from the deepest up, rows bottom to top: the row's own
// slot gets its branch, every slot of a level above the row's own a bar.
void DrawConnectors(Lines& lines, int levels) {
  for (int d = levels; d >= 1; --d) {
    bool last_sibling = true;
    for (size_t r = lines.Rows(); r >= 1; --r) {
      int v = lines.depth[r];
      if (v == d) {
        lines.Place(r, d, std::string_view(last_sibling ? kLastBranch : kMiddleBranch, kSlot));
        last_sibling = false;
      } else if (v < d) {
        last_sibling = true;  // the rows above belong to another group of siblings
      } else {
        lines.Place(r, d, std::string_view(kPassThrough, kSlot));
      }
    }
  }
}

// Pass C, per level from 1 down, rows top to bottom: the bars below a last
// branch become blanks. Only drawn slots are looked at: a row shallower
// than the level has no slot there, and its name is never read or changed
// as a piece.
void ClearBelowLast(Lines& lines, int levels) {
  for (int d = 1; d <= levels; ++d) {
    bool below_last = false;
    for (size_t r = 1; r <= lines.Rows(); ++r) {
      if (lines.depth[r] < d) {
        below_last = false;
        continue;
      }
      char& first = *lines.Slot(r, d);
      if (first == kLastMark) {
        below_last = true;
      } else if (first == kBarMark) {
        if (below_last) first = ' ';
      } else {
        below_last = false;
      }
    }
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
