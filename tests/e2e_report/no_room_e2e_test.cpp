// No room for what the program writes, met through the real program: a
// disk that fills, or a file-size limit (prlimit --fsize), while the report
// or the listing is written. Each is one error through the recovery, the
// earlier report stays byte for byte, nothing of this run is left beside
// it, and the program says what was not written and ends with the terminal
// restored.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dos_listing.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"
#include "tests/support/scripted_files.h"
#include "tests/support/tiny_fs.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "the report of an earlier run\r\n";

// The root and two directories below it, closing summary included.
std::string ThreeDirectories() {
  return dos::Join({"", dos::Volume("WORK"), dos::Serial(), "", dos::Header(""), "", dos::Dir("A"), dos::Dir("B"),
                    dos::File("X", "TXT", 900), dos::Summary(1, "900"), "", dos::Header("A"), "",
                    dos::Summary(0, "0"), "", dos::Header("B"), "", dos::Summary(0, "0"), "", dos::TotalHeading(),
                    dos::Summary(1, "900"), dos::Free()});
}

int RowsWith(const PtyProgram& p, const std::string& text) {
  int rows = 0;
  for (int row = 1; row <= 25; ++row) rows += p.RowText(row).find(text) != std::string::npos;
  return rows;
}

TEST(NoRoom, OneErrorTheOldReportKeptAndTheTerminalRestored) {
  enum class Where { kTinyDisk, kLimitForGlimmon, kLimitForAll, kLimitForStandIn };
  const struct {
    const char* what;
    Where where;
    std::string error, said;
  } cases[] = {
      // The stand-in lifts its own limit: only the report meets it.
      {"the report passes the size limit", Where::kLimitForGlimmon, "Error  61  in line  60 Pausing 5 seconds.",
       "The report GLIMMON.TXT was not written: File too large."},
      // The bundled interpreter's listing meets it first.
      {"the listing passes the size limit", Where::kLimitForAll, "Error  61  in line  70 Pausing 5 seconds.",
       "The listing of C: did not complete, so no report was written."},
      // Another interpreter gets SIGXFSZ at its default, as from a shell,
      // and dies of it rather than leave a cut listing with a status of 1.
      {"another interpreter's listing passes the size limit", Where::kLimitForStandIn,
       "Error  57  in line  70 Pausing 5 seconds.", "The listing of C: did not complete, so no report was written."},
      // The stand-in keeps its listing's room (a second link) and fills the
      // rest, so the report finds none. Last: it needs a tmpfs.
      {"the disk fills before the report", Where::kTinyDisk, "Error  61  in line  60 Pausing 5 seconds.",
       "The report GLIMMON.TXT was not written: No space left on device."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::path work = dir.path() / "work", drive = dir.path() / "drive";
    TinyFileSystem tiny(work, "64k");
    if (c.where == Where::kTinyDisk && !tiny.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    for (int i = 0; i < 200; ++i) fs::create_directories(drive / ("DIRECTORY" + std::to_string(i)));
    dir.Write("listing.txt", ThreeDirectories());
    ASSERT_GT(ThreeDirectories().size(), 400u);
    dir.Write("work/GLIMMON.TXT", kOld);
    const std::string listing = "'" + (dir.path() / "listing.txt").string() + "'";
    fs::path script = dir.path() / "interp.sh";
    PtyOptions o = GlimmonOnDrive(drive.string(), work.string());
    if (c.where == Where::kTinyDisk)
      WriteStandIn(script, "cat " + listing + " > GLIMMON.TMP; ln GLIMMON.TMP HELD; cat /dev/zero > FILLER 2>/dev/null; :");
    if (c.where == Where::kLimitForGlimmon) WriteStandIn(script, "ulimit -f unlimited; cat " + listing + " > GLIMMON.TMP");
    if (c.where == Where::kLimitForStandIn) WriteStandIn(script, "exec cat " + listing + " > GLIMMON.TMP");
    if (c.where != Where::kLimitForAll) o.env.emplace_back("COMSPEC", script.string());
    if (c.where != Where::kTinyDisk) {
      // 400 bytes: the probes' answers fit; neither a listing nor a report
      // of these trees does.
      o.args = {c.where == Where::kLimitForAll ? "--fsize=400" : "--fsize=400:unlimited", o.program};
      o.program = "/usr/bin/prlimit";  // util-linux, as setpriv
    }
    PtyProgram p(o);
    ASSERT_TRUE(p.WaitForText("enter the letter of the drive")) << p.Dump();
    p.Type("c\r");
    ASSERT_TRUE(p.WaitForText(c.error)) << p.Dump();
    p.Type("k");  // cuts the pause short
    ASSERT_TRUE(p.WaitForText(c.said)) << p.Dump();
    EXPECT_EQ(p.WaitForExit(), 0) << p.Dump();
    EXPECT_EQ(p.TermSignal(), 0);
    EXPECT_EQ(RowsWith(p, "in line"), 1) << p.Dump();
    EXPECT_EQ(RowsWith(p, "Finished!"), 0) << p.Dump();
    EXPECT_FALSE(p.AltScreen());
    EXPECT_TRUE(p.CursorVisible());
    EXPECT_TRUE(dir.Read("work/GLIMMON.TXT") == kOld);
    EXPECT_FALSE(dir.Exists("work/GLIMMON.TMP"));
    EXPECT_EQ(HiddenNames(work), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace glimmon::testing
