// The three forms of a directory's block: full (entry lines and a summary),
// wide (five names a line) and bare (names or full paths only).
#include <sys/stat.h>

#include <algorithm>

#include "codepage/cp437.h"
#include "command/layout.h"
#include "command/listing.h"
#include "command/listing_names.h"

namespace glimmon::command {
namespace {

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

void Lister::CountFile(DirNode& node, uint32_t index, const Entry& e) const {
  ++node.files;
  if (!(e.mode & kLinked)) {
    node.bytes += e.size;
    return;
  }
  auto at = std::lower_bound(link_ids_.begin(), link_ids_.end(), index,
                             [](const LinkId& l, uint32_t i) { return l.entry < i; });
  node.links.push_back({at->ino, e.size});
}

void Lister::AppendSummaryOrWait(DirNode& node) const {
  if (node.links.empty())
    AppendSummary(node.block, node.files, node.bytes);
  else
    node.summary_pending = true;
}

void SettleLinks(DirNode& node, LinkSet& counted) {
  for (const DirNode::Linked& l : node.links)
    if (counted.insert(l.ino).second) node.bytes += l.size;
  std::vector<DirNode::Linked>().swap(node.links);
  if (node.summary_pending) AppendSummary(node.block, node.files, node.bytes);
  node.summary_pending = false;
}

void Lister::FormatFull(DirNode& node) {
  std::string& out = node.block;
  out.reserve(64 + 41 * (entries_.size() + 2));
  AppendHeader(out, config_.drive, node.path);
  out.append(kEol);
  const bool lower = config_.options.lower;
  if (!node.drive_root && config_.pattern.MatchesAll() &&
      config_.options.attributes.Admits(AttributesOf(S_IFDIR | S_IWUSR, "-"))) {
    AppendEntry(out, ".", "", true, 0, LocalTimeOf(node.mtime));
    AppendEntry(out, "..", "", true, 0, LocalTimeOf(node.parent_mtime));
    node.shown += 2;
  }
  std::string name, ext;
  for (uint32_t i : order_) {
    const Entry& e = entries_[i];
    if (!Shown(e)) continue;
    ++node.shown;
    bool dir = S_ISDIR(e.mode);
    if (!dir) CountFile(node, i, e);
    name.clear();
    ext.clear();
    AppendLower(name, aliases_[i].Name(), lower);
    AppendLower(ext, aliases_[i].Ext(), lower);
    AppendEntry(out, name, ext, dir, SizeOf(e), LocalTimeOf(e.mtime));
  }
  AppendSummaryOrWait(node);
}

void Lister::FormatWide(DirNode& node) {
  std::string& out = node.block;
  AppendHeader(out, config_.drive, node.path);
  out.append(kEol);
  const bool lower = config_.options.lower;
  int column = 0;
  std::string cell;
  auto put = [&](const std::string& c) {
    if (column == 5) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out.append(kEol);
      column = 0;
    }
    out.append(c);
    if (c.size() < 16) out.append(16 - c.size(), ' ');
    ++column;
    ++node.shown;
  };
  if (!node.drive_root && config_.pattern.MatchesAll() &&
      config_.options.attributes.Admits(AttributesOf(S_IFDIR | S_IWUSR, "-"))) {
    put("[.]");
    put("[..]");
  }
  for (uint32_t i : order_) {
    const Entry& e = entries_[i];
    if (!Shown(e)) continue;
    bool dir = S_ISDIR(e.mode);
    if (!dir) CountFile(node, i, e);
    cell.clear();
    if (dir) cell.push_back('[');
    AppendLower(cell, aliases_[i].Name(), lower);
    if (aliases_[i].ext_len) {
      cell.push_back('.');
      AppendLower(cell, aliases_[i].Ext(), lower);
    }
    if (dir) cell.push_back(']');
    put(cell);
  }
  if (column) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out.append(kEol);
  }
  AppendSummaryOrWait(node);
}

void Lister::FormatBare(DirNode& node) {
  std::string& out = node.block;
  std::string line;
  for (uint32_t i : order_) {
    const Entry& e = entries_[i];
    if (!Shown(e)) continue;
    ++node.shown;
    if (!S_ISDIR(e.mode)) CountFile(node, i, e);
    line.clear();
    if (config_.options.recurse) {
      line.push_back(config_.drive);
      line.append(":\\");
      line.append(node.path);
      if (!node.path.empty()) line.push_back('\\');
    }
    AppendCp437(line, NameOf(e));
    AppendLower(out, line, config_.options.lower);
    out.append(kEol);
  }
}

}  // namespace glimmon::command
