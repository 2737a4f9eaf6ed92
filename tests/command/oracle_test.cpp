// Per-directory bytes and file counts of a generated tree, checked against
// du and find, which know nothing of the listing's layout.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/command/harness.h"

namespace glimmon::command::testing {
namespace {

// Checks the listing of a generated tree in two ways: against sums and counts from du and find,
// and column by column. Shell runs a command and returns its standard output, or an empty string
// if it cannot be started. The first test keys its figures by path on disk, turns listing headers
// back into such paths, and takes off du's sums what further names of a hard-linked file add. The
// second test adds files too large for the size column.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// A tree with every kind of entry: files of many sizes, hard links, links to
// files, to directories and to nothing, FIFOs, hidden and empty directories.
void BuildRandomTree(const std::string& root, unsigned seed) {
  std::mt19937 rng(seed);
  // A plain remainder of mt19937, whose output the C++ standard fixes for each seed, unlike that
  // of its distributions; n must not be 0.
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  std::vector<std::string> dirs = {root};
  std::vector<std::string> files;
  for (int i = 0; i < 120; ++i) {
    std::string name = (pick(6) == 0 ? ".hid " : "dir ") + std::to_string(i);
    dirs.push_back(dirs[pick(dirs.size())] + "/" + name);
    MakeDir(dirs.back());
  }
  for (int i = 0; i < 1500; ++i) {
    // With 121 directories pick gives 0 to 60, doubled 0 to 120: only even indexes receive files,
    // and the odd ones hold subdirectories at most.
    const std::string& d = dirs[pick(dirs.size() / 2 + 1) * 2 % dirs.size()];  // some stay empty
    std::string path = d + "/" + (pick(8) == 0 ? ".f" : "f ") + std::to_string(i) +
                       (pick(2) ? ".dat" : "");
    switch (pick(20)) {
      case 0:
        // Only regular files are in the list, so each link adds a name to one of them; with none
        // made yet, or if link fails, a file is made instead.
        if (!files.empty() && link(files[pick(files.size())].c_str(), path.c_str()) == 0) break;
        [[fallthrough]];
      default:
        MakeFile(path, pick(4) == 0 ? 0 : rng() % 200000);
        files.push_back(path);
        break;
      case 1: MakeSymlink(dirs[pick(dirs.size())], path); break;
      case 2: MakeSymlink("nowhere/" + std::to_string(i), path); break;
      case 3: MakeFifo(path); break;
    }
  }
}

// On one thread as on several: one thread uses again, directory after
// directory, what the walk noted of those it is done with.
TEST(CommandOracle, EveryDirectoryAgreesWithDuAndFind) {
  TempDir t;
  BuildRandomTree(t.path(), 4);
  std::vector<Parsed> listings;
  for (const char* threads : {"8", "2", "1"}) {
    Outcome run = RunLine("DIR X:\\*.* /-p /-w /a /-o /s /-b /-l", t.path(),
                          WithEnv("GLIMMON_COMMAND_THREADS", threads));
    ASSERT_EQ(run.status, 0) << threads << run.err;
    listings.push_back(ParseListing(run.out));
  }
  const Parsed& listing = listings.front();

  // du -S counts a directory's own size too; that is taken off again.
  std::map<std::string, uint64_t> bytes, files;
  std::string du = Shell("du -x -l -S -b --apparent-size '" + t.path() + "'");
  for (size_t s = 0, e; (e = du.find('\n', s)) != std::string::npos; s = e + 1) {
    std::string line = du.substr(s, e - s);
    size_t tab = line.find('\t');
    std::string path = line.substr(tab + 1);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    bytes[path] = std::stoull(line.substr(0, tab)) - static_cast<uint64_t>(st.st_size);
    files[path];
  }
  std::string found = Shell("find '" + t.path() + "' -xdev ! -type d -printf '%h\\n'");
  uint64_t all_files = 0;
  for (size_t s = 0, e; (e = found.find('\n', s)) != std::string::npos; s = e + 1, ++all_files)
    ++files[found.substr(s, e - s)];

  ASSERT_EQ(listing.dirs.size(), bytes.size());
  auto path_of = [&](const ParsedDir& d) {
    std::string path = t.path();
    if (d.header.size() > 3) path += "/" + d.header.substr(3);
    std::replace(path.begin() + static_cast<long>(t.path().size()), path.end(), '\\', '/');
    return path;
  };
  // A file with several names counts at its first name in the listing's
  // order only: directories as listed, names in DOS order within one.
  std::map<std::string, size_t> position;
  for (size_t i = 0; i < listing.dirs.size(); ++i) position[path_of(listing.dirs[i])] = i;
  struct Name {
    size_t dir;
    std::string name, path;
    uint64_t size;
  };
  std::map<std::string, std::vector<Name>> names_of;
  std::string linked = Shell("find '" + t.path() + "' -xdev -type f -links +1 -printf '%i/%s/%h/%f\\n'");
  for (size_t s = 0, e; (e = linked.find('\n', s)) != std::string::npos; s = e + 1) {
    std::string line = linked.substr(s, e - s);
    size_t a = line.find('/'), b = line.find('/', a + 1), c = line.rfind('/');
    std::string dir = line.substr(b + 1, c - b - 1);
    names_of[line.substr(0, a)].push_back(
        {position[dir], line.substr(c + 1), dir, std::stoull(line.substr(a + 1, b - a - 1))});
  }
  auto dos_less = [](const Name& x, const Name& y) {
    if (x.dir != y.dir) return x.dir < y.dir;
    auto up = [](std::string n) {
      for (char& ch : n) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
      return n;
    };
    std::string ux = up(x.name), uy = up(y.name);
    return ux != uy ? ux < uy : x.name < y.name;
  };
  for (auto& [inode, names] : names_of) {
    std::sort(names.begin(), names.end(), dos_less);
    for (size_t i = 1; i < names.size(); ++i) bytes[names[i].path] -= names[i].size;
  }
  for (const Parsed& run : listings) {
    SCOPED_TRACE(&run - listings.data());
    ASSERT_EQ(run.dirs.size(), bytes.size());
    uint64_t all_bytes = 0;
    for (const ParsedDir& d : run.dirs) {
      std::string path = path_of(d);
      ASSERT_TRUE(bytes.count(path)) << d.header;
      EXPECT_EQ(d.bytes, std::to_string(bytes[path])) << d.header;
      EXPECT_EQ(d.files, files[path]) << d.header;
      EXPECT_EQ(d.summary_files, files[path]) << d.header;
      all_bytes += bytes[path];
    }
    EXPECT_EQ(run.total_files, all_files);
    EXPECT_EQ(run.total_bytes, std::to_string(all_bytes));
    EXPECT_TRUE(run.has_free_line);
  }
}

TEST(CommandOracle, EveryLineKeepsItsColumns) {
  TempDir t;
  BuildRandomTree(t.path(), 9);
  // Sparse files whose sizes need more than the ten columns.
  MakeDir(t / "big");
  MakeFile(t / "big/huge", 12345678901234ULL);
  MakeFile(t / "big/tengig", 10000000000ULL);
  Outcome run = RunLine("DIR X:\\*.* /-p /-w /a /-o /s /-b /-l", t.path());
  ASSERT_EQ(run.status, 0) << run.err;
  int big = 0;
  for (const std::string& l : Lines(run.out)) {
    if (l.size() >= 36 && l[35] == ':') {
      ASSERT_EQ(l.size(), 39u) << l;
      EXPECT_EQ(l[8], ' ') << l;
      EXPECT_EQ(l[22], ' ') << l;
      EXPECT_TRUE(l[38] == 'a' || l[38] == 'p') << l;
      EXPECT_EQ(l.substr(23, 8).find_first_not_of("0123456789-"), std::string::npos) << l;
      if (l.find("<DIR>") != std::string::npos) {
        EXPECT_EQ(l.substr(12, 10), " <DIR>    ") << l;
      }
      if (l.rfind("HUGE ", 0) == 0) {
        // 12345678901234 / 1024 needs 11 digits, too many for the ten columns, so M is used:
        // 11773756.9 is cut to 11773756. The 10000000000 below is 9765625 K exactly.
        EXPECT_EQ(l.substr(12, 10), " 11773756M") << l;
        ++big;
      }
      if (l.rfind("TENGIG ", 0) == 0) {
        EXPECT_EQ(l.substr(12, 10), "  9765625K") << l;
        ++big;
      }
    } else if (l.find("file(s)") != std::string::npos) {
      EXPECT_EQ(l.substr(9, 9), " file(s) ") << l;
      EXPECT_EQ(l.substr(l.size() - 6), " bytes") << l;
      EXPECT_NE(l[27], ' ') << "byte count ends in column 28 or later: " << l;
    }
  }
  // Both lines must have been met; otherwise the checks on them would have been skipped unnoticed.
  EXPECT_EQ(big, 2);
  // Summary lines carry every digit, even beyond column 28.
  EXPECT_NE(run.out.find("\r\n        2 file(s) 12355678901234 bytes\r\n"), std::string::npos);
}

}  // namespace
}  // namespace glimmon::command::testing
