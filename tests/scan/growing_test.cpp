// The building pass behind a listing that is still being written: fed the
// work file in pieces (cut anywhere, also inside a line end) while it
// grows, it builds the table that the parse of the finished file builds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/branch_table.h"
#include "platform/follow.h"
#include "scan/builder.h"
#include "tests/scan/dos_listing.h"
#include "scan/parser.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

using namespace dos;

// A few hundred lines: nested directories, files, a name with a colon in
// column 36, the grand total and the free space.
std::string Fixture() {
  std::vector<std::string> lines = {"", Volume("GROW"), Serial()};
  std::vector<std::string> paths = {""};
  for (int i = 1; i <= 40; ++i) paths.push_back((i % 3 == 0 ? paths[i / 3] + "\\" : "") + "D" + std::to_string(i));
  for (size_t i = 0; i < paths.size(); ++i) {
    lines.insert(lines.end(), {"", Header(paths[i]), "", Dir("."), Dir("..")});
    for (size_t f = 0; f < i % 5; ++f) lines.push_back(File("F" + std::to_string(f), "TXT", i * 100 + f));
    lines.push_back(Summary(i % 5, std::to_string(i * 500)));
  }
  lines.insert(lines.end(), {"", TotalHeading(), Summary(100, "123456"), Free()});
  return Join(lines);
}

struct Table {
  int64_t count;
  std::vector<std::string> cells;
  std::vector<int> depths;
  bool operator==(const Table&) const = default;
};

Table Snapshot(const Glimmon& g) {
  Table t{g.DirectoryCount, {}, {}};
  for (int64_t r = 0; r <= g.DirectoryCount; ++r) {
    for (int c = 0; c <= branch::kLastColumn; ++c) t.cells.push_back(g.BranchTable.Get(r, c));
    t.depths.push_back(branch::Depth(g, r));
  }
  return t;
}

TEST(GrowingListing, BuildsTheTableOfTheFinishedFileFromPiecesOfAnySize) {
  const std::string listing = Fixture();
  Table finished;
  {
    InProcess p;
    p.dir.Write("GLIMMON.TMP", listing);
    p.g.DriveSpec = "C:";
    p.Run([](Glimmon& g) { ParseListing(g); });
    finished = Snapshot(p.g);
    ASSERT_EQ(finished.count, 41);
  }
  for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{64}, size_t{1000}, listing.size()}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    InProcess p;
    p.g.DriveSpec = "C:";
    std::ofstream out("GLIMMON.TMP", std::ios::binary);
    p.Run([&](Glimmon& g) {
      ListingBuilder builder(g, ListingBuilder::Table::kGrowing);
      GrowingFile file("GLIMMON.TMP");
      auto feed = [&](std::string_view line) { builder.Line(line); };
      for (size_t at = 0; at < listing.size(); at += piece) {
        out << listing.substr(at, piece) << std::flush;
        file.ReadLines(feed);
      }
      file.ReadRest(feed);
      builder.Finish();
      g.ListingRead = true;
      ParseListing(g);  // shows the counts, deletes the work file, draws the tree
    });
    EXPECT_EQ(Snapshot(p.g), finished);
    EXPECT_EQ(p.Row(1), "") << "no error";
  }
}

}  // namespace
}  // namespace glimmon::testing

namespace glimmon::testing {
namespace {

// A FIFO or a link under the work file's name is refused at once (no
// hang, nothing read through the link), and reported once only.
TEST(GrowingListing, AFifoOrALinkIsRefusedOnceAndNeverWaitedOn) {
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "link");
    InProcess p;
    p.dir.Write("victim.txt", " Directory of C:\\\r\n");
    if (fifo) ASSERT_EQ(::mkfifo("GLIMMON.TMP", 0600), 0);
    else std::filesystem::create_symlink(p.dir.path() / "victim.txt", "GLIMMON.TMP");
    std::vector<int> errors;
    int lines = 0;
    p.Run([&](Glimmon&) {
      ArmRecovery([&](int error, int) {
        errors.push_back(error);
        return RecoveryAction::Skip;
      });
      GrowingFile file("GLIMMON.TMP");
      for (int i = 0; i < 3; ++i) file.ReadLines([&](std::string_view) { ++lines; });
      file.ReadRest([&](std::string_view) { ++lines; });
    });
    EXPECT_EQ(lines, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], 75);
  }
}

}  // namespace
}  // namespace glimmon::testing
