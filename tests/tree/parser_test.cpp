// The listing parser on small listings: the building pass fed as the
// capture feeds it while GLIMMON.TMP grows, whole or in pieces, then the
// stage as the main sequence runs it after the capture.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "model/branch_table.h"
#include "tree/parser.h"
#include "tests/support/dos_listing.h"
#include "tests/tree/feed.h"
#include "tests/support/inprocess.h"
#include "tests/support/scripted_files.h"

namespace glimmon::testing {
namespace {

using namespace dos;

// A size field of bytes and files that both fit their columns.
std::string Field(const std::string& bytes, int files) {
  return Right(bytes, 10) + Right(std::to_string(files), 7);
}
const std::string kPreset = "         0      0";

// The generic reports on the screen, in order, as "<error> <stage>".
std::vector<std::string> Reports(const InProcess& p) {
  std::vector<std::string> out;
  for (int r = 1; r <= 25; ++r) {
    std::string row = p.Row(r);
    size_t at = row.find("Error ");
    if (at == std::string::npos) continue;
    int error = 0, stage = 0;
    if (std::sscanf(row.c_str() + at, "Error %d in line %d", &error, &stage) == 2)
      out.push_back(std::to_string(error) + " " + std::to_string(stage));
  }
  return out;
}

// Builds the table from `listing` fed in pieces of `piece` bytes (0:
// whole) and runs the stage under the frame, behind the line the capture
// leaves open.
int Parse(InProcess& p, const std::string& listing, size_t piece = 0, const std::string& drive = "C:") {
  p.g.DriveSpec = drive;
  return p.Run([&](Glimmon& g) {
    DrawScreenFrame(g);
    g.machine.console.Text("       Reading directories ");
    FeedListing(g, listing, piece);
    ParseListing(g);
  });
}

struct Row {
  std::string depth, name, size;
};

struct ParseCase {
  const char* what;
  std::vector<std::string> listing;
  std::vector<Row> rows;  // rows 1..DirectoryCount
  std::string volume, serial, totals;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class ListingParser : public ::testing::TestWithParam<ParseCase> {};

// Cut into pieces of one byte, line ends are cut in two as well.
TEST_P(ListingParser, FillsTheTableFromTheListingFedWholeOrInPieces) {
  const ParseCase& c = GetParam();
  for (size_t piece : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    InProcess p;
    EXPECT_EQ(Parse(p, Join(c.listing), piece), -1);
    const TextTable& t = p.g.BranchTable;
    ASSERT_EQ(p.g.DirectoryCount, static_cast<int64_t>(c.rows.size()));
    ASSERT_EQ(t.LastRow(), static_cast<int>(c.rows.size()));
    EXPECT_EQ(t.LastColumn(), branch::kLastColumn);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i + 1));
      EXPECT_EQ(StoredNumber(branch::Depth(p.g, static_cast<int64_t>(i + 1))), c.rows[i].depth);
      EXPECT_EQ(t.Get(i + 1, branch::kName), c.rows[i].name);
      EXPECT_EQ(t.Get(i + 1, branch::kSize), c.rows[i].size);
    }
    EXPECT_EQ(t.Get(0, branch::kVolumeLine), c.volume);
    EXPECT_EQ(t.Get(0, branch::kSerialLine), c.serial);
    EXPECT_EQ(t.Get(0, branch::kTotals), c.totals);
    EXPECT_TRUE(Reports(p).empty());
    EXPECT_FALSE(p.dir.Exists("GLIMMON.TMP"));
  }
}

// Lines as wide as an entry line that are none: most lines are told by
// an entry's fixed columns, and these must not be.
std::string EntryWide(std::string line) {
  line.resize(std::max(line.size(), dirlisting::kEntryWidth), ' ');
  return line;
}
const std::string kWideHeaderName(22, 'W');

// The forged names below rely on where their marks fall.
TEST(ListingLayout, ForgedNamesPutTheirMarksWhereTheRulesLook) {
  EXPECT_EQ(File("A", "B", 1)[35], ':');
  EXPECT_EQ(Dir("A")[35], ':');
  EXPECT_EQ(Header("ARCHIVES\\backup 10:30")[35], ':');
  EXPECT_EQ(Header(kWideHeaderName).size(), dirlisting::kEntryWidth);
  EXPECT_LT(Volume("WIDE").size(), dirlisting::kEntryWidth);
  EXPECT_EQ(("ABCD\n" + Serial()).size(), dirlisting::kEntryWidth);
  EXPECT_EQ(EntryWide(Summary(0, "0")).size(), dirlisting::kEntryWidth);
}

const ParseCase kListings[] = {
    {"FilesCountedSubdirectoriesNot",
     {Volume("MS-DOS_6"), Serial(), "", Header(""), "", File("COMMAND", "COM", 54645), Dir("DOS"),
      File("AUTOEXEC", "BAT", 120), Summary(3, "54765"), "", Header("DOS"), "", Dir("."), Dir(".."),
      Dir("TEMP"), File("EDIT", "COM", 413), Summary(4, "413"), "", Header("DOS\\TEMP"), "", Dir("."),
      Dir(".."), Summary(2, "0"), "", TotalHeading(), Summary(9, "55178"), Free()},
     {{" 0", "C:\\", Field("54765", 2)}, {" 1", "DOS", Field("413", 1)}, {" 2", "TEMP", Field("0", 0)}},
     " Volume in drive C is MS-DOS_6",
     Serial(),
     Field("55178", 3)},
    {"TimeColonOffCharacter36IsNoFile",
     {Header(""), " " + File("README", "TXT", 100), File("README", "TXT", 100).substr(1),
      Summary(2, "200")},
     {{" 0", "C:\\", Field("200", 0)}},
     "", "", ""},
    {"RootWithoutSummaryKeepsThePreset",
     {Header(""), File("IO", "SYS", 40), Header("DOS"), File("EDIT", "COM", 10), Summary(1, "10")},
     {{" 0", "C:\\", kPreset}, {" 1", "DOS", Field("10", 1)}},
     "", "", ""},
    {"LaterOfTwoVolumeLinesStands",
     {Volume("FIRST"), Header(""), Volume("SECOND"), Summary(0, "0")},
     {{" 0", "C:\\", Field("0", 0)}},
     " Volume in drive C is SECOND", "", ""},
    {"DrivesSummaryChangesNoDirectory",
     {Header(""), File("A", "", 10), Summary(1, "10"), TotalHeading(), Summary(1, "99999"), Free()},
     {{" 0", "C:\\", Field("10", 1)}},
     "", "", Field("99999", 1)},
    // The capture refuses such a listing before the parser runs; the pass
    // itself leaves the table empty and the drive's totals read.
    {"NoHeaderAtAll",
     {Volume("EMPTY"), File("LOOSE", "TXT", 5), TotalHeading(), Summary(1, "5")},
     {},
     " Volume in drive C is EMPTY", "", Field("5", 1)},
    {"EndsRightAfterTheGrandTotalHeading",
     {Header(""), File("A", "", 10), Summary(1, "10"), TotalHeading()},
     {{" 0", "C:\\", Field("10", 1)}},
     "", "", Field("", 1)},
    {"DirectoryNamedLikeTheVolumeLine",
     {Volume("REAL"), Header(""), Dir("VOLUME~1"), Summary(1, "0"), Header("Volume in 2024"),
      File("A", "", 5), Summary(1, "5")},
     {{" 0", "C:\\", Field("0", 0)}, {" 1", "Volume in 2024", Field("5", 1)}},
     " Volume in drive C is REAL", "", ""},
    {"DirectoryNamedLikeTheSerialLine",
     {Serial(), Header(""), Summary(0, "0"), Header("Volume Serial"), Summary(0, "0")},
     {{" 0", "C:\\", Field("0", 0)}, {" 1", "Volume Serial", Field("0", 0)}},
     "", Serial(), ""},
    {"DirectoryWhoseNamePutsAColonAtCharacter36",
     {Header(""), Summary(0, "0"), Header("ARCHIVES"), Summary(0, "0"),
      Header("ARCHIVES\\backup 10:30"), Summary(0, "0")},
     {{" 0", "C:\\", Field("0", 0)}, {" 1", "ARCHIVES", Field("0", 0)}, {" 2", "backup 10:30", Field("0", 0)}},
     "", "", ""},
    // Without a summary of its own the row keeps its empty field; read as a
    // summary, the header would have given it one.
    {"DirectoryNamedLikeASummary",
     {Header(""), Summary(0, "0"), Header("3 file(s) 1234567890 bytes"), Header("NEXT"), Summary(0, "0")},
     {{" 0", "C:\\", Field("0", 0)}, {" 1", "3 file(s) 1234567890 bytes", ""}, {" 1", "NEXT", Field("0", 0)}},
     "", "", ""},
    {"DirectoryNamedLikeTheGrandTotalHeading",
     {Header(""), Summary(0, "0"), Header("Total files listed: 2"), File("A", "", 7), Summary(1, "7"),
      TotalHeading(), Summary(1, "7")},
     {{" 0", "C:\\", Field("0", 0)}, {" 1", "Total files listed: 2", Field("7", 1)}},
     "", "", Field("7", 1)},
    {"LabelThatReadsLikeAHeader",
     {" Volume in drive C is Directory of C:\\X", Header(""), Summary(0, "0")},
     {{" 0", "C:\\", Field("0", 0)}},
     " Volume in drive C is Directory of C:\\X", "", ""},
    // Each of these lines ends in CR LF right after an entry's last column,
    // or holds an LF or an 'f' or a '<' within them.
    {"LinesOfAnEntrysWidthToldApart",
     {EntryWide(Volume("WIDE")), Header(""), File("half", "pdf", 1), File("<A>", "", 2),
      File("<DIR>", "", 4), File("LF", "", 8) + "\n" + File("CR", "", 16) + "\rX", Summary(4, "31"), "",
      "ABCD\n" + Serial(), Header(kWideHeaderName), EntryWide(Summary(0, "0")), "", TotalHeading(),
      Summary(4, "31"), Free()},
     {{" 0", "C:\\", Field("31", 4)}, {" 1", kWideHeaderName, Field("0", 0)}},
     EntryWide(Volume("WIDE")), Serial(), Field("31", 4)},
    // Another producer may put long names behind the time: they are files.
    {"FileEntriesHoldingMarksBehindTheirTime",
     {Header(""), File("A", "", 1) + " Directory of X", File("B", "", 2) + " Volume in 2024",
      File("C", "", 3) + " Volume Serial", Summary(3, "6")},
     {{" 0", "C:\\", Field("6", 3)}},
     "", "", ""},
    {"ByteCountOfThirteenDigitsKeepsEveryDigit",
     {Header(""), File("HUGE", "DAT", 1), Summary(1, "1234567890123"), TotalHeading(),
      Summary(1, "9876543210987")},
     {{" 0", "C:\\", "1234567890123;1"}},
     "", "", "9876543210987;1"},
    // Three sparse files of 2^63-1 bytes: a sum past 2^64 keeps every digit.
    {"ByteSumPastTwoToTheSixtyFourKeepsEveryDigit",
     {Header(""), File("HUGE1", "DAT", 1), File("HUGE2", "DAT", 1), File("HUGE3", "DAT", 1),
      Summary(3, "27670116110564327421"), TotalHeading(),
      Summary(3, "27670116110564327421")},
     {{" 0", "C:\\", "27670116110564327421;3"}},
     "", "", "27670116110564327421;3"},
};

INSTANTIATE_TEST_SUITE_P(Listings, ListingParser, ::testing::ValuesIn(kListings),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ListingParser, WideCountsSplitBackIntoTheirDigits) {
  InProcess p;
  Parse(p, Join({Header(""), File("HUGE", "DAT", 1), Summary(1, "1234567890123")}));
  std::string bytes, files;
  branch::SplitSizeField(p.g.BranchTable.Get(1, branch::kSize), bytes, files);
  EXPECT_EQ(bytes, "1234567890123");
  EXPECT_EQ(files, "1");
}

TEST(ListingParser, ProgressLinesEndOnTheFinalCountsAndTheTreeIsDrawn) {
  InProcess p;
  std::vector<std::string> lines = {Volume("BIG"), Header("")};
  for (int i = 0; i < 1233; ++i) lines.push_back(Dir("D" + std::to_string(i)));
  lines.push_back(Summary(1233, "0"));
  for (int i = 0; i < 1233; ++i) {
    lines.push_back(Header("D" + std::to_string(i)));
    lines.push_back(File("F", "TXT", static_cast<uint64_t>(i)));
    lines.push_back(Summary(1, std::to_string(i)));
  }
  lines.push_back(TotalHeading());
  lines.push_back(Summary(1233, "760528"));
  EXPECT_EQ(Parse(p, Join(lines), 0, "D:"), -1);
  EXPECT_EQ(p.g.DirectoryCount, 1234);
  EXPECT_EQ(p.Row(4), "       Reading directories");
  EXPECT_EQ(p.Row(5), "       Counting branches: 1234");
  EXPECT_EQ(p.Row(6), "       Building the tree: 1234");
  EXPECT_EQ(p.Row(7), "       Refining the tree...");
  EXPECT_EQ(p.console.Row(), 7);
  EXPECT_EQ(p.console.Col(), 28);
  const TextTable& t = p.g.BranchTable;
  EXPECT_EQ(t.Get(1, branch::kTreeLine), "D:\\");
  EXPECT_EQ(t.Get(2, branch::kTreeLine), "\xC3\xC4\xC4\xC4" "D0");
  EXPECT_EQ(t.Get(1234, branch::kTreeLine), "\xC0\xC4\xC4\xC4" "D1232");
  EXPECT_EQ(t.Get(1234, branch::kSize), Field("1232", 1));
  EXPECT_EQ(t.Get(0, branch::kTotals), Field("760528", 1233));
  EXPECT_EQ(p.g.TreeWidth, 9);
  EXPECT_FALSE(p.dir.Exists("GLIMMON.TMP"));
}

// Today's drives hold more directories than a 16-bit row number reaches.
TEST(ListingParser, MoreThan32767DirectoriesEachGetTheirRow) {
  constexpr int kHeaders = 40000;
  InProcess p;
  std::vector<std::string> lines = {Volume("HUGE"), Header(""), Summary(0, "0")};
  for (int i = 1; i < kHeaders; ++i) {
    lines.push_back(Header("D" + std::to_string(i)));
    lines.push_back(Summary(0, "0"));
  }
  EXPECT_EQ(Parse(p, Join(lines), 1000), -1);
  EXPECT_EQ(p.g.DirectoryCount, kHeaders);
  EXPECT_EQ(p.g.BranchTable.LastRow(), kHeaders);
  EXPECT_EQ(p.g.BranchTable.Get(kHeaders, branch::kName), "D" + std::to_string(kHeaders - 1));
  EXPECT_TRUE(Reports(p).empty());
  EXPECT_FALSE(p.dir.Exists("GLIMMON.TMP"));
}

// The work file that cannot be deleted after the parse: reported with the
// parser's stage, left where it is, and the tree is still refined.
TEST(ListingParser, AWorkFileThatCannotBeDeletedIsReportedAndStays) {
  InProcess p;
  ScriptedFiles files;
  files.Script(FileCall::kUnlink, 1, {Fail(EACCES)});
  EXPECT_EQ(Parse(p, Join({Volume("ONE"), Header(""), Dir("A"), Summary(1, "0"), Header("A"), File("F", "TXT", 7),
                           Summary(1, "7"), TotalHeading(), Summary(1, "7")})),
            -1);
  EXPECT_EQ(Reports(p), std::vector<std::string>{"70 80"});
  EXPECT_TRUE(p.dir.Exists("GLIMMON.TMP"));
  EXPECT_EQ(p.g.DirectoryCount, 2);
  EXPECT_EQ(p.g.BranchTable.Get(2, branch::kTreeLine), "\xC0\xC4\xC4\xC4" "A");
}

}  // namespace
}  // namespace glimmon::testing
