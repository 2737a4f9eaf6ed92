// The three forms of a directory's block: full (entry lines and a summary),
// wide (five names a line) and bare (names or full paths only).
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>

#include "codepage/cp437.h"
#include "command/listing_lines.h"
#include "command/listing.h"
#include "command/listing_names.h"

namespace glimmon::command {
namespace {

// Only the owner's write bit decides read-only. A regular file ".x" with mode 0444 is hidden,
// read-only and archive; a symbolic link counts as archive, not system.
std::array<bool, kAttributeCount> AttributesOf(uint32_t mode, const char* name) {
  std::array<bool, kAttributeCount> a{};
  a[kDirectory] = S_ISDIR(mode);
  a[kHidden] = name[0] == '.';
  a[kSystem] = !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode);  // devices, FIFOs, sockets
  a[kReadOnly] = !(mode & S_IWUSR);
  a[kArchive] = !S_ISDIR(mode);
  return a;
}

void AppendLower(std::string& out, std::string_view text, bool lower) {
  if (!lower) {
    out.append(text);
    return;
  }
  for (char c : text) out.push_back(static_cast<char>(Cp437Lower(static_cast<unsigned char>(c))));
}

}  // namespace

bool Lister::Shown(const Entry& e) const {
  if (all_shown_) return true;
  const char* name = NameOf(e);
  return config_.options.attributes.Admits(AttributesOf(e.mode, name)) &&
         (config_.pattern.MatchesAll() || config_.pattern.Matches(name));
}

// The size is set aside in node.links instead of being added to node.bytes, for SettleLinks to
// decide. The search needs link_ids_ in ascending order of entry and an element for `index`, since
// its result is used unchecked.
void Lister::CountLinked(DirNode& node, uint32_t index, const Entry& e) const {
  auto at = std::lower_bound(link_ids_.begin(), link_ids_.end(), index,
                             [](const LinkId& l, uint32_t i) { return l.entry < i; });
  node.links.push_back({at->ino, e.size});
}

// The summary prints the byte total, which is not final while linked files wait, so it is then
// left to SettleLinks.
void Lister::AppendSummaryOrWait(DirNode& node) const {
  if (node.links.empty())
    AppendSummary(node.block, node.files, node.bytes);
  else
    node.summary_pending = true;
}

// A file's size is added only when its inode number is new to `counted`: two links to one file of
// 500 bytes add 500 once. Which directory gets the bytes therefore depends on the order in which
// nodes are settled against the same set. A second call on a settled node changes nothing.
void SettleLinks(DirNode& node, LinkSet& counted) {
  for (const DirNode::Linked& l : node.links)
    if (counted.insert(l.ino).second) node.bytes += l.size;
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<DirNode::Linked>().swap(node.links);
  if (node.summary_pending) AppendSummary(node.block, node.files, node.bytes);
  node.summary_pending = false;
}

// The filter is asked about a plain writable directory under the name "-", because the dots' own
// names would count as hidden. So "/A-D" drops the dot entries, while a listing without /A keeps
// them.
bool ShowsDots(const ListingConfig& config, const DirNode& node) {
  return !node.drive_root && config.pattern.MatchesAll() &&
         config.options.attributes.Admits(AttributesOf(S_IFDIR | S_IWUSR, "-"));
}

// PutEntry reads four bytes at the extension: the fourth is the name's length.
static_assert(offsetof(ShortName, ext) + 4 <= sizeof(ShortName));

namespace {

// Made where it is used, in the loop over a directory's lines.
[[gnu::always_inline]] inline void PutLine(char* line, const ShortName& alias, bool lower, bool dir, uint64_t size,
                                           int64_t mtime) {
  PutEntry(line, alias.name, alias.name_len, alias.ext, alias.ext_len, dir, size, LocalStampOf(mtime));
  if (!lower) return;
  // Case is changed after the line is laid out, and only up to the end of the extension column;
  // what PutEntry wrote beyond it stays as it is.
  for (size_t i = 0; i < dirlisting::kExtAt + dirlisting::kExtWidth; ++i)
    line[i] = static_cast<char>(Cp437Lower(static_cast<unsigned char>(line[i])));
}

}  // namespace

void AppendFullLine(std::string& out, const ShortName& alias, bool lower, bool dir, uint64_t size,
                    int64_t mtime) {
  const size_t at = out.size();
  // The resize may move the text, so the line's address is taken from data() only afterwards.
  out.resize(at + dirlisting::kEntryLineSize);
  PutLine(out.data() + at, alias, lower, dir, size, mtime);
}

// Gives "[SRC]" for a directory and "README.TXT" for a file. The longest cell is 8 + 1 + 3
// characters and two brackets, 14 in all, which leaves at least two blanks in a column of 16.
void AppendWideCell(std::string& cell, const ShortName& alias, bool dir, bool lower) {
  cell.clear();
  if (dir) cell.push_back('[');
  AppendLower(cell, alias.Name(), lower);
  if (alias.ext_len) {
    cell.push_back('.');
    AppendLower(cell, alias.Ext(), lower);
  }
  if (dir) cell.push_back(']');
}

void WideColumns::Put(std::string& out, std::string_view cell) {
  // A cell's padding is written only when another follows on its line, so
  // no line ends in blanks and a piece may end anywhere.
  if (column_ == 5) {
    out.append(kEol);
    column_ = 0;
  } else if (column_) {
    out.append(pad_, ' ');
  }
  out.append(cell);
  // "[SRC]" has 5 characters and leaves 11 blanks owing. The test keeps the unsigned subtraction
  // from wrapping for a cell wider than the column.
  pad_ = cell.size() < 16 ? 16 - cell.size() : 0;
  ++column_;
}

// Put breaks a line only when a sixth cell arrives, so even a full row of five still needs its
// line end here. Without any cell nothing is written.
void WideColumns::End(std::string& out) {
  if (column_) out.append(kEol);
  column_ = 0;
}

// Uses the long name, not the alias. With /S, drive C, path "SRC\LIB" and name "a.c" give
// "C:\SRC\LIB\a.c". Lowering comes after the conversion because it works on code page 437 bytes,
// and it covers the drive letter and path too.
void AppendBareLine(std::string& out, const ListingConfig& config, const DirNode& node, const char* name) {
  std::string line;
  if (config.options.recurse) {
    line.push_back(config.drive);
    line.append(":\\");
    line.append(node.path);
    if (!node.path.empty()) line.push_back('\\');
  }
  AppendCp437(line, name);
  AppendLower(out, line, config.options.lower);
  out.append(kEol);
}

void Lister::FormatFull(DirNode& node) {
  std::string& out = node.block;
  constexpr size_t kLine = dirlisting::kEntryLineSize;
  // Room for the header, every line and the summary, taken once.
  out.reserve(out.size() + 32 + node.path.size() + kLine * (entries_.size() + 2) + 80);
  AppendHeader(out, config_.drive, node.path);
  out.append(kEol);
  // The lines go straight into room made for all of them at once.
  const bool dots = ShowsDots(config_, node);
  size_t at = out.size();
  // An upper bound, as if every entry were shown: 10 entries with dots get room for 12 lines, and
  // if 7 are shown the last resize cuts the text to 9.
  out.resize(at + kLine * (entries_.size() + (dots ? 2 : 0)));
  if (dots) {
    // One array serves both names, taken with length 1 for "." and 2 for "..". The empty extension
    // still has four bytes because PutEntry reads that many.
    static constexpr char kDots[8] = {'.', '.'}, kNoExt[4] = {};
    PutEntry(out.data() + at, kDots, 1, kNoExt, 0, true, 0, LocalStampOf(node.mtime));
    PutEntry(out.data() + at + kLine, kDots, 2, kNoExt, 0, true, 0, LocalStampOf(node.parent_mtime));
    at += 2 * kLine;
    node.shown += 2;
  }
  // The index `i` picks the alias that belongs to the entry, so aliases_ must stay parallel to
  // entries_.
  ForEachShown(node, [&](uint32_t i, const Entry& e, bool dir) {
    PutLine(out.data() + at, aliases_[i], config_.options.lower, dir, SizeOf(e), e.mtime);
    at += kLine;
  });
  out.resize(at);
  AppendSummaryOrWait(node);
}

void Lister::FormatWide(DirNode& node) {
  std::string& out = node.block;
  AppendHeader(out, config_.drive, node.path);
  out.append(kEol);
  WideColumns columns;
  if (ShowsDots(config_, node)) {
    columns.Put(out, "[.]");
    columns.Put(out, "[..]");
    node.shown += 2;
  }
  std::string cell;
  ForEachShown(node, [&](uint32_t i, const Entry&, bool dir) {
    AppendWideCell(cell, aliases_[i], dir, config_.options.lower);
    columns.Put(out, cell);
  });
  columns.End(out);
  AppendSummaryOrWait(node);
}

// Bare form has no header, dot entries or summary, so a directory with nothing to show adds
// nothing to its block.
void Lister::FormatBare(DirNode& node) {
  ForEachShown(node, [&](uint32_t, const Entry& e, bool) {
    AppendBareLine(node.block, config_, node, NameOf(e));
  });
}

}  // namespace glimmon::command
