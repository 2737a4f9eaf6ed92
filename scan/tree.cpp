#include "scan/tree.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "scan/branch_table.h"

namespace glimmon {
namespace {

// The pieces of the drawing, in code page 437.
constexpr char kFiller = '\xC4';                        // ─ lays out every slot
constexpr std::string_view kLastBranch = "\xC0\xC4\xC4\xC4";    // └─── no later sibling
constexpr std::string_view kMiddleBranch = "\xC3\xC4\xC4\xC4";  // ├─── a later sibling follows
constexpr std::string_view kPassThrough = "\xB3   ";            // │    a level above the row's own
constexpr char kLastMark = '\xC0';                      // └ starts a last branch
constexpr char kBarMark = '\xB3';                       // │ a bar that may hang below it
constexpr int kSlot = 4;

// The tree lines of all rows, end to end in one text, so the passes work
// on plain characters and the table is written once per row.
struct Lines {
  std::vector<int> depth;     // by row; row 0 unused
  std::vector<size_t> start;  // where each row's line starts; one more at the end
  std::string text;

  // Slot `level` of `row` (counted from 1); only drawn slots are asked for.
  char* Slot(size_t row, int level) { return text.data() + start[row] + (level - 1) * kSlot; }
  void Place(size_t row, int level, std::string_view piece) {
    std::copy(piece.begin(), piece.end(), Slot(row, level));
  }
};

// Pass A: every slot filled, then the name; TreeWidth the longest line.
void LayOut(Glimmon& g, size_t rows, Lines& lines) {
  lines.depth.assign(rows + 1, 0);
  lines.start.assign(rows + 2, 0);
  for (size_t r = 1; r <= rows; ++r) {
    int v = std::max(0, static_cast<int>(std::lround(NumericValue(g.BranchTable.Get(r, branch::kDepth)))));
    lines.depth[r] = v;
    lines.start[r] = lines.text.size();
    lines.text.append(static_cast<size_t>(v) * kSlot, kFiller);
    lines.text += g.BranchTable.Get(r, branch::kName);
    float length = static_cast<float>(lines.text.size() - lines.start[r]);
    if (length > g.TreeWidth) g.TreeWidth = length;
  }
  lines.start[rows + 1] = lines.text.size();
}

// Pass B: bottom to top per level; a bar in every slot above the row's own.
void DrawConnectors(size_t rows, int deepest, Lines& lines) {
  for (int d = deepest; d >= 1; --d) {
    bool last_sibling = true;
    for (size_t r = rows; r >= 1; --r) {
      int v = lines.depth[r];
      if (v == d) {
        lines.Place(r, d, last_sibling ? kLastBranch : kMiddleBranch);
        last_sibling = false;
      } else if (v < d) {
        last_sibling = true;  // the rows above belong to another group of siblings
      } else {
        lines.Place(r, d, kPassThrough);
      }
    }
  }
}

// Pass C: top to bottom per level; the bars below a last branch become
// blanks. Only drawn slots are looked at: a row shallower than the level
// has no slot there, and its name is never read as a piece.
void ClearBelowLast(size_t rows, int deepest, Lines& lines) {
  for (int d = 1; d <= deepest; ++d) {
    bool below_last = false;
    for (size_t r = 1; r <= rows; ++r) {
      if (lines.depth[r] < d) {
        below_last = false;
        continue;
      }
      char& first = *lines.Slot(r, d);
      if (first == kLastMark) below_last = true;
      else if (first == kBarMark) {
        if (below_last) first = ' ';
      } else {
        below_last = false;
      }
    }
  }
}

}  // namespace

void RefineTree(Glimmon& g, float deepest) {
  size_t rows = g.DirectoryCount > 0 ? static_cast<size_t>(std::lround(g.DirectoryCount)) : 0;
  Lines lines;
  LayOut(g, rows, lines);
  // Levels as deep as the deepest row, even if the caller's figure is short.
  int levels = std::max(0, static_cast<int>(std::lround(deepest)));
  for (size_t r = 1; r <= rows; ++r) levels = std::max(levels, lines.depth[r]);
  DrawConnectors(rows, levels, lines);
  ClearBelowLast(rows, levels, lines);
  for (size_t r = 1; r <= rows; ++r)
    g.BranchTable.Set(r, branch::kTreeLine,
                      std::string_view(lines.text).substr(lines.start[r], lines.start[r + 1] - lines.start[r]));
}

}  // namespace glimmon
