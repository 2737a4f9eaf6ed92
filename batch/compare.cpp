/*
 * Turns two lists of directories into sorted lines of what grew, shrank, came or went. Each list
 * first becomes a Side with parents, children and numeric counts; Matching then pairs the
 * directories of both from the roots down. TreeOrder merges the pairs and the unpaired into one
 * sequence, from which ChangeLines makes its lines before sorting them by bytes. Directories are
 * indexes into the callers' vectors throughout, so those must stay unchanged during the call.
 */
#include "batch/compare.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "codepage/cp437.h"
#include "model/branch_table.h"
#include "report/format.h"

namespace glimmon::batch {
namespace {

using readback::StoredDirectory;
using Count = __int128;  // 38 digits and a sign: any change between two such counts
// Stands for no directory; it is also passed as a child index that matches none.
constexpr uint32_t kNone = ~uint32_t{0};
// The largest number of 38 digits, 10^38 - 1, is below 2^127 - 1, so Value cannot overflow a
// Count.
constexpr size_t kMaxDigits = 38;

// The result points into d.name and is valid only as long as that string is.
std::string_view Shown(const StoredDirectory& d) {
  std::string_view name = d.name;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// One tree with each directory's parent, children and counts.
struct Side {
  const std::vector<StoredDirectory>& dirs;
  std::vector<uint32_t> parent;
  std::vector<std::vector<uint32_t>> children;
  std::vector<Count> bytes, files;
  Count total_bytes = 0, total_files = 0;

  explicit Side(const NamedTree& t) : dirs(t.dirs), name(t.name) {}
  std::string name;

  bool Build(std::string& error) {
    const size_t n = dirs.size();
    parent.assign(n, kNone);
    children.assign(n, {});
    bytes.resize(n);
    files.resize(n);
    std::vector<uint32_t> open;  // the rows above, one per level
    for (size_t i = 0; i < n; ++i) {
      if (!Value(dirs[i].bytes, bytes[i]) || !Value(dirs[i].files, files[i])) {
        error = name + ": the count of " + Cp437ToUtf8(dirs[i].name) + " is no number of at most " +
                std::to_string(kMaxDigits) + " digits, so it cannot be compared";
        return false;
      }
      // Single counts fit, but a sum may not: two counts of 38 nines already pass the limit.
      if (__builtin_add_overflow(total_bytes, bytes[i], &total_bytes) ||
          __builtin_add_overflow(total_files, files[i], &total_files)) {
        error = name + ": its counts add up to more than can be compared";
        return false;
      }
      size_t depth = branch::TreeLevel(dirs[i].depth, open.size(), i == 0);
      // Cutting the list to this row's level leaves its parent last. With levels 0, 1, 2, 1 the
      // fourth row finds three open rows, keeps only the root and becomes its child.
      open.resize(depth);
      if (depth > 0) {
        parent[i] = open.back();
        children[open.back()].push_back(static_cast<uint32_t>(i));
      }
      open.push_back(static_cast<uint32_t>(i));
    }
    return true;
  }

  static bool Value(std::string_view digits, Count& value) {
    // Only plain digits pass; an empty text or a sign is refused.
    if (digits.empty() || digits.size() > kMaxDigits) return false;
    value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return true;
  }
};

// The matching, from the roots down: among the children of two matched
// directories, names alike pair off in their order.
struct Matching {
  std::vector<uint32_t> of_old, of_new;  // the other tree's directory, or kNone
  // Set where siblings in either tree share a shown name, so that the pairing rests on order
  // alone.
  std::vector<char> alike_old, alike_new;

  Matching(const Side& o, const Side& n)
      : of_old(o.dirs.size(), kNone), of_new(n.dirs.size(), kNone), alike_old(o.dirs.size(), 0), alike_new(n.dirs.size(), 0) {
    if (o.dirs.empty() || n.dirs.empty()) return;
    // The roots are paired whatever their names are.
    Pair(0, 0);
    std::vector<std::pair<uint32_t, uint32_t>> todo = {{0, 0}};
    while (!todo.empty()) {
      auto [a, b] = todo.back();
      todo.pop_back();
      // Both lists are sorted by shown name, so one pass side by side finds the equal names. The
      // lesser name has no partner and is stepped over, which leaves its directory at kNone.
      std::vector<uint32_t> oc = ByName(o, a), nc = ByName(n, b);
      size_t i = 0, j = 0;
      while (i < oc.size() && j < nc.size()) {
        std::string_view x = Shown(o.dirs[oc[i]]), y = Shown(n.dirs[nc[j]]);
        if (x != y) {
          (x < y ? i : j)++;
          continue;
        }
        // The run of equal names on each side is i to ie and j to je. With three in OLD and two in
        // NEW, the first two pair off, the third stays unmatched, and all five are marked alike.
        size_t ie = i, je = j;
        while (ie < oc.size() && Shown(o.dirs[oc[ie]]) == x) ++ie;
        while (je < nc.size() && Shown(n.dirs[nc[je]]) == x) ++je;
        bool alike = ie - i > 1 || je - j > 1;
        for (size_t k = i; k < ie; ++k) alike_old[oc[k]] = alike;
        for (size_t k = j; k < je; ++k) alike_new[nc[k]] = alike;
        for (; i < ie && j < je; ++i, ++j) {
          Pair(oc[i], nc[j]);
          todo.push_back({oc[i], nc[j]});
        }
        // Skips what is left of the longer run.
        i = ie;
        j = je;
      }
    }
  }
  void Pair(uint32_t a, uint32_t b) {
    of_old[a] = b;
    of_new[b] = a;
  }
  // The children sorted by name; alike names keep their tree order.
  static std::vector<uint32_t> ByName(const Side& s, uint32_t dir) {
    // Sorts a copy, because TreeOrder needs the children in tree order.
    std::vector<uint32_t> c = s.children[dir];
    std::stable_sort(c.begin(), c.end(), [&](uint32_t x, uint32_t y) { return Shown(s.dirs[x]) < Shown(s.dirs[y]); });
    return c;
  }
};

// Both trees in one tree order: the children of two matched directories
// merged, each gone one after the children that came before it in OLD.
struct Node {
  // Indexes into OLD and NEW. One of them is kNone for a directory that came or went, and so for
  // everything below it, as only children of pairs are matched.
  uint32_t o, n;
};
// Walks both trees at once, parents before children. If OLD has A, B, C and NEW has A, X, C, the
// result is A, B, X, C: B is gone and keeps its place after A, and X is taken on the way to C.
std::vector<Node> TreeOrder(const Side& o, const Side& n, const Matching& m) {
  std::vector<Node> order;
  std::vector<char> placed(o.dirs.size(), 0), placed_new(n.dirs.size(), 0);
  std::vector<Node> stack = {{o.dirs.empty() ? kNone : 0, n.dirs.empty() ? kNone : 0}};
  if (o.dirs.empty() && n.dirs.empty()) return order;
  std::vector<Node> kids;
  while (!stack.empty()) {
    Node at = stack.back();
    stack.pop_back();
    order.push_back(at);
    kids.clear();
    static const std::vector<uint32_t> kNoChildren;
    const std::vector<uint32_t>& oc = at.o == kNone ? kNoChildren : o.children[at.o];
    const std::vector<uint32_t>& nc = at.n == kNone ? kNoChildren : n.children[at.n];
    size_t j = 0;
    auto take_new_up_to = [&](uint32_t last) {
      while (j < nc.size()) {
        uint32_t c = nc[j++];
        if (placed_new[c]) continue;
        placed_new[c] = 1;
        uint32_t partner = m.of_new[c];
        // A partner that stands earlier in NEW than in OLD is placed here, and the loop over OLD's
        // children must then pass it by.
        if (partner != kNone) placed[partner] = 1;
        kids.push_back({partner, c});
        if (c == last) return;
      }
    };
    for (uint32_t c : oc) {
      if (placed[c]) continue;
      if (m.of_old[c] == kNone) {
        placed[c] = 1;
        kids.push_back({c, kNone});
      } else if (!placed_new[m.of_old[c]]) {
        take_new_up_to(m.of_old[c]);
      }
    }
    // No child has the index kNone, so this takes all the remaining new ones.
    take_new_up_to(kNone);
    // Pushed in reverse, so that the first child is popped first and its whole branch comes before
    // the next child.
    for (size_t k = kids.size(); k-- > 0;) stack.push_back(kids[k]);
  }
  return order;
}

std::string Signed(Count v) {
  if (v == 0) return "0";
  bool minus = v < 0;
  // Adding 1 before the negation keeps the lowest Count from overflowing: -5 becomes 4, then 5.
  unsigned __int128 u = minus ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
  std::string digits;
  for (; u > 0; u /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
  std::string out(1, minus ? '-' : '+');
  AppendGrouped(out, digits);
  return out;
}

// Climbs to the root, then writes the names downwards. The root's own name is replaced by
// style.root: names a and b under the root "/" give "/a/b", under "/x" they give "/x/a/b".
std::string PathOf(const Side& s, uint32_t dir, const PathStyle& style) {
  std::vector<uint32_t> up;
  for (uint32_t d = dir; s.parent[d] != kNone; d = s.parent[d]) up.push_back(d);
  std::string path = style.root;
  for (size_t k = up.size(); k-- > 0;) {
    if (path.empty() || path.back() != style.separator) path += style.separator;
    path += Cp437ToUtf8(s.dirs[up[k]].name);
  }
  return path;
}

}  // namespace

bool ChangeLines(const NamedTree& old_tree, const NamedTree& new_tree, const PathStyle& style, std::string& out,
                 std::string& error) {
  Side o(old_tree), n(new_tree);
  if (!o.Build(error) || !n.Build(error)) return false;
  Matching m(o, n);
  struct Line {
    Count bytes;
    std::string bytes_text, files_text, path;
    const char* note;
  };
  std::vector<Line> lines;
  for (const Node& at : TreeOrder(o, n, m)) {
    // A missing side counts as 0, so a new directory shows its full counts as growth and a gone
    // one as loss.
    Count bytes = (at.n == kNone ? 0 : n.bytes[at.n]) - (at.o == kNone ? 0 : o.bytes[at.o]);
    Count files = (at.n == kNone ? 0 : n.files[at.n]) - (at.o == kNone ? 0 : o.files[at.o]);
    bool both = at.o != kNone && at.n != kNone;
    // A directory that came or went is listed even when its counts are 0.
    if (both && bytes == 0 && files == 0) continue;
    std::string path = at.n != kNone ? PathOf(n, at.n, style) : PathOf(o, at.o, style);
    if ((at.n != kNone && m.alike_new[at.n]) || (at.o != kNone && m.alike_old[at.o]))
      path += "  (names shown alike: matched by order)";
    lines.push_back({bytes, Signed(bytes), Signed(files), std::move(path), both ? "" : at.n != kNone ? "  (new)" : "  (gone)"});
  }
  // Largest growth first, largest loss last; equal changes in tree order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.bytes > b.bytes; });
  size_t bytes_width = 0, files_width = 0;
  for (const Line& l : lines) {
    bytes_width = std::max(bytes_width, l.bytes_text.size());
    files_width = std::max(files_width, l.files_text.size());
  }
  out.clear();
  for (const Line& l : lines)
    out += PadLeft(l.bytes_text, bytes_width) + "  " + PadLeft(l.files_text, files_width) + "  " + l.path + l.note + "\n";
  // The totals cover every directory; the unchanged ones left out above add nothing to the
  // difference.
  out += "Totals:  " + Signed(n.total_bytes - o.total_bytes) + "  " + Signed(n.total_files - o.total_files) + "\n";
  return true;
}

}  // namespace glimmon::batch
