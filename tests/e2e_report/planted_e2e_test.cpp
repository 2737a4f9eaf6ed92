// A name planted where the report goes, met through the real program: a
// link, a FIFO or a device as GLIMMON.TXT is one error through the
// recovery, not a write through the link or a hang; what it leads to is
// untouched, the screen says that no report was written, and the program
// ends without "Finished!" or the menu.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

int RowsWith(const PtyProgram& p, const std::string& text) {
  int rows = 0;
  for (int row = 1; row <= 25; ++row) rows += p.RowText(row).find(text) != std::string::npos;
  return rows;
}

TEST(PlantedReportName, IsOneErrorAndWhatItLeadsToIsUntouched) {
  struct Case {
    const char* what;
    fs::file_type type;
  };
  const Case cases[] = {{"link", fs::file_type::symlink},
                        {"fifo", fs::file_type::fifo},
                        {"held fifo", fs::file_type::fifo},
                        {"device", fs::file_type::character}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir outside;
    outside.Write("victim", "someone else's\n");
    TempDir dir;
    fs::path drive = dir.path() / "drive", work = dir.path() / "work";
    fs::create_directories(drive);
    fs::create_directories(work);
    dir.Write("drive/README.TXT", "hello\r\n");
    fs::path report = work / "GLIMMON.TXT";
    int holder = -1;
    if (c.type == fs::file_type::symlink) {
      fs::create_symlink(outside.path() / "victim", report);
    } else if (c.type == fs::file_type::character) {
      ASSERT_EQ(::mknod(report.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null
    } else {
      ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
      if (std::string(c.what) == "held fifo") holder = ::open(report.c_str(), O_RDWR | O_NONBLOCK);
    }
    PtyProgram p(GlimmonOnDrive(drive.string(), work.string()));
    ASSERT_TRUE(p.WaitForText("enter the letter of the drive")) << p.Dump();
    p.Type("c\r");
    ASSERT_TRUE(p.WaitForText("Error  75  in line  60 Pausing 5 seconds.")) << p.Dump();
    p.Type("q");  // cuts the pause short
    ASSERT_TRUE(p.WaitForText("The report GLIMMON.TXT was not written: GLIMMON.TXT is not a regular file."))
        << p.Dump();
    ASSERT_TRUE(p.WaitForText("Any earlier GLIMMON.TXT was left as it was.")) << p.Dump();
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    EXPECT_EQ(RowsWith(p, "in line"), 1) << p.Dump();
    EXPECT_EQ(RowsWith(p, "Finished!"), 0) << p.Dump();
    EXPECT_EQ(RowsWith(p, "Print it to Screen"), 0) << p.Dump();
    EXPECT_FALSE(p.AltScreen());
    EXPECT_TRUE(p.CursorVisible());
    EXPECT_EQ(fs::symlink_status(report).type(), c.type);
    EXPECT_EQ(outside.Read("victim"), "someone else's\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(work)) ++entries;
    EXPECT_EQ(entries, 1) << "only the planted name is left in the folder";
    if (holder >= 0) ::close(holder);
  }
}

// Another file put in the report's place after the run wrote it is neither
// shown nor printed as this run's tree: one error, and none of its text.
TEST(PlantedReportName, AReportReplacedAfterTheRunIsNotShownOrPrinted) {
  const struct {
    const char* what;
    const char* keys;
    const char* error;
  } cases[] = {{"viewer", "s\r", "Error  75  in line  120 Pausing 5 seconds."},
               {"printing", "p\rg\r", "Error  75  in line  100 Pausing 5 seconds."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::path work = dir.path() / "work";
    fs::create_directories(work);
    dir.Write("drive/README.TXT", "hello\r\n");
    PtyOptions o = GlimmonOnDrive((dir.path() / "drive").string(), work.string());
    o.env.emplace_back("GLIMMON_PRINTER", (dir.path() / "printer.out").string());
    PtyProgram p(o);
    ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
    dir.Write("work/other", "NOT THIS RUN'S TREE\r\n");
    fs::rename(work / "other", work / "GLIMMON.TXT");
    p.Type(c.keys);
    ASSERT_TRUE(p.WaitForText(c.error)) << p.Dump();
    p.Type("\r");  // cuts the pause short; the viewer or the menu takes it as nothing
    if (std::string(c.what) == "viewer") {
      ASSERT_TRUE(p.WaitForText("To return to the Menu, press ESC")) << p.Dump();
      EXPECT_EQ(RowsWith(p, "NOT THIS RUN"), 0) << p.Dump();
      p.Press(NamedKey::kEsc);
    }
    ASSERT_TRUE(p.WaitForText("Print it to Screen or Printer, or Quit (S,P, or Q)?")) << p.Dump();
    p.Type("q\r");
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    EXPECT_EQ(dir.Exists("printer.out") ? dir.Read("printer.out").find("NOT THIS RUN") : std::string::npos,
              std::string::npos);
    EXPECT_EQ(dir.Read("work/GLIMMON.TXT"), "NOT THIS RUN'S TREE\r\n");
  }
}

}  // namespace
}  // namespace glimmon::testing
