// A name planted where the report goes, met through the real program: a
// link or a FIFO as GLIMMON.TXT is an error through the recovery, not a
// write through the link or a hang, and what it leads to is untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

TEST(PlantedReportName, IsAnErrorAndWhatItLeadsToIsUntouched) {
  struct Case {
    const char* what;
    fs::file_type type;
  };
  const Case cases[] = {{"link", fs::file_type::symlink}, {"fifo", fs::file_type::fifo},
                        {"held fifo", fs::file_type::fifo}};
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
    } else {
      ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
      if (std::string(c.what) == "held fifo") holder = ::open(report.c_str(), O_RDWR | O_NONBLOCK);
    }
    PtyProgram p(GlimmonOnDrive(drive.string(), work.string()));
    ASSERT_TRUE(p.WaitForText("enter the letter of the drive")) << p.Dump();
    p.Type("c\r");
    ASSERT_TRUE(p.WaitForText("Error  75  in line  60 Pausing 5 seconds.")) << p.Dump();
    p.Type("q");  // cuts the pauses short and stays for the menu
    ASSERT_TRUE(p.WaitForText("Print it to Screen or Printer, or Quit (S,P, or Q)?")) << p.Dump();
    p.Type("\r");
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    EXPECT_EQ(fs::symlink_status(report).type(), c.type);
    EXPECT_EQ(outside.Read("victim"), "someone else's\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(work)) ++entries;
    EXPECT_EQ(entries, 1) << "only the planted name is left in the folder";
    if (holder >= 0) ::close(holder);
  }
}

}  // namespace
}  // namespace glimmon::testing
