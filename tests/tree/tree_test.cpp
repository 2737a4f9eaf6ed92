// The tree lines drawn from depths and names, on a table filled as the
// parser leaves it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/branch_table.h"
#include "tree/tree.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

// Expected lines are written with stand-ins for the code page 437 pieces:
// '-' ─, '`' └, '+' ├, '|' │, '.' a blank.
std::string Drawn(const std::string& readable) {
  std::string out;
  for (char c : readable) {
    switch (c) {
      case '-': out += '\xC4'; break;
      case '`': out += '\xC0'; break;
      case '+': out += '\xC3'; break;
      case '|': out += '\xB3'; break;
      case '.': out += ' '; break;
      default: out += c;
    }
  }
  return out;
}

struct Branch {
  int depth;
  std::string name;  // readable, as Drawn() translates it
  std::string line;  // the finished tree line, readable
};

struct TreeCase {
  const char* what;
  std::vector<Branch> rows;  // rows 1..n
  int64_t tree_width;
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.what; }

class TreeRefinement : public ::testing::TestWithParam<TreeCase> {};

TEST_P(TreeRefinement, DrawsEveryLineAndMeasuresTheWidest) {
  const TreeCase& c = GetParam();
  InProcess p;
  std::vector<std::string> lines;
  EXPECT_EQ(p.Run([&](Glimmon& g) {
              g.DirectoryCount = static_cast<int64_t>(c.rows.size());
              branch::CreateTable(g, g.DirectoryCount);
              for (size_t i = 0; i < c.rows.size(); ++i) {
                branch::SetDepth(g, static_cast<int64_t>(i + 1), c.rows[i].depth);
                g.BranchTable.Set(i + 1, branch::kName, Drawn(c.rows[i].name));
              }
              RefineTree(g);
              for (size_t i = 0; i < c.rows.size(); ++i)
                lines.push_back(g.BranchTable.Get(i + 1, branch::kTreeLine));
            }),
            -1);
  for (size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(lines[i], Drawn(c.rows[i].line)) << "row " << i + 1 << " (" << c.rows[i].line << ")";
    EXPECT_EQ(lines[i].size(), 4 * c.rows[i].depth + Drawn(c.rows[i].name).size());
  }
  EXPECT_EQ(p.g.TreeWidth, c.tree_width);
  EXPECT_EQ(p.Row(1), "") << "the refinement writes nothing to the screen";
}

const TreeCase kTrees[] = {
    {"WorkedExample",
     {{0, "C:\\", "C:\\"},
      {1, "DOS", "+---DOS"},
      {1, "UTIL", "+---UTIL"},
      {2, "ARC", "|...+---ARC"},
      {2, "ZIP", "|...`---ZIP"},
      {3, "OLD", "|.......`---OLD"},
      {1, "WORK", "`---WORK"},
      {2, "LETTERS", "....`---LETTERS"}},
     15},
    {"Chain",
     {{0, "C:\\", "C:\\"},
      {1, "A", "`---A"},
      {2, "B", "....`---B"},
      {3, "C", "........`---C"},
      {4, "D", "............`---D"}},
     17},
    {"RootOnly", {{0, "C:\\", "C:\\"}}, 3},
    {"SiblingsUnderTheRoot",
     {{0, "C:\\", "C:\\"},
      {1, "A", "+---A"},
      {1, "BB", "+---BB"},
      {1, "CCCCCCCCCCCC", "`---CCCCCCCCCCCC"}},
     16},
    {"DeepLastChildHasBlanksThroughItsSubtree",
     {{0, "C:\\", "C:\\"},
      {1, "A", "+---A"},
      {2, "A1", "|...`---A1"},
      {1, "B", "`---B"},
      {2, "B1", "....+---B1"},
      {3, "B11", "....|...+---B11"},
      {3, "B12", "....|...`---B12"},
      {4, "B121", "....|.......`---B121"},
      {2, "B2", "....`---B2"},
      {3, "B21", "........`---B21"}},
     20},
    // A name may hold a backslash, which makes its header one level deeper
    // than its parent's child: a row then starts below a level it skips.
    {"DepthsThatSkipALevel",
     {{0, "C:\\", "C:\\"},
      {1, "A", "+---A"},
      {2, "A1", "|...`---A1"},
      {1, "B", "`---B"},
      {3, "X", "....|...`---X"},
      {2, "B1", "....`---B1"}},
     13},
    // Names holding the marks of the clean-up: a "└" or "│" right where a
    // deeper level's slot would start. Names are never drawn on or read
    // as pieces, so each stays exactly as it is.
    {"NamesHoldingDrawnCharactersStayAsTheyAre",
     {{0, "C:\\", "C:\\"},
      {1, "`X", "+---`X"},
      {1, "|Y", "+---|Y"},
      {1, "A", "+---A"},
      {2, "A1", "|...`---A1"},
      {1, "|Z", "+---|Z"},
      {2, "Z1", "|...`---Z1"},
      {3, "Z11", "|.......`---Z11"},
      {1, "W...|", "`---W...|"}},
     15},
};

INSTANTIATE_TEST_SUITE_P(Trees, TreeRefinement, ::testing::ValuesIn(kTrees),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace glimmon::testing
