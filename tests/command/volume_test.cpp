// The volume line of a listing says what is listed: a drive mapped to a
// folder is named by that folder, a drive that is a whole file system by
// the file system's own label, or has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/command/harness.h"

namespace glimmon::command::testing {
namespace {

// The first line of the drive probe's listing of drive `letter`.
std::string VolumeLine(char letter, const RunOptions& options) {
  Outcome run = RunProgram({"/C", std::string("DIR ") + letter + ":ZQV.XX"}, options);
  std::vector<std::string> lines = Lines(run.out);
  return lines.empty() ? "(nothing; " + run.err + ")" : lines[0];
}

TEST(CommandVolume, AMappedDriveIsNamedByItsFolder) {
  TempDir t;
  MakeDir(t / "0123456789012345678");
  MakeDir(t / "0123456789012345678/caf\u00e9\u2603");
  MakeDir(t / "x");
  MakeDir(t / "x/abcdefghijklmnopqrstuvwxyz");
  struct Case {
    std::string mapped, cwd, says;
  };
  const Case cases[] = {
      {"/", "", " Volume in drive X is /"},
      {"/usr//", "", " Volume in drive X is /usr"},          // as a folder, without trailing slashes
      {"./usr/../usr/share", "/", " Volume in drive X is /usr/share"},  // relative: from where it runs
      // Longer than the 21 columns the report has room for: the end, from a
      // folder's boundary where it can; a character code page 437 lacks is "?".
      {t / "0123456789012345678/caf\u00e9\u2603", "", " Volume in drive X is .../caf\x82?"},
      {t / "x/abcdefghijklmnopqrstuvwxyz", "", " Volume in drive X is ...ijklmnopqrstuvwxyz"},
  };
  for (const Case& c : cases) {
    RunOptions options = WithEnv("GLIMMON_DRIVE_X", c.mapped);
    options.cwd = c.cwd;
    EXPECT_EQ(VolumeLine('X', options), c.says) << c.mapped;
  }
}

// A file system of its own on a loop device, mounted at a folder; it
// becomes one of the drives D: onwards. Mounting needs root, which CI has;
// where it cannot be made the test skips.
class LoopFileSystem {
 public:
  LoopFileSystem(const TempDir& t, const std::string& name, const std::string& label) : point_(t / name) {
    MakeDir(point_);
    std::string image = t / (name + ".img");
    std::string make = "truncate -s 8M '" + image + "' && mkfs.ext4 -q -F " +
                       (label.empty() ? "" : "-L '" + label + "' ") + "'" + image + "' >/dev/null 2>&1";
    mounted_ = std::system(make.c_str()) == 0 &&
               std::system(("mount -o loop '" + image + "' '" + point_ + "' 2>/dev/null").c_str()) == 0;
    if (mounted_) MakeFile(point_ + "/" + name + ".mrk", 1);
  }
  ~LoopFileSystem() {
    if (mounted_) std::system(("umount '" + point_ + "'").c_str());
  }
  bool Mounted() const { return mounted_; }
  const std::string& Point() const { return point_; }

 private:
  std::string point_;
  bool mounted_ = false;
};

// The drive letter whose root holds the file `name`, found the way a user
// would: by asking each drive for it.
char DriveHolding(const std::string& name) {
  for (char letter = 'D'; letter <= 'Z'; ++letter)
    if (RunProgram({"/C", std::string("DIR ") + letter + ":" + name}).status == 0) return letter;
  return 0;
}

TEST(CommandVolume, AWholeFileSystemIsNamedByItsOwnLabel) {
  TempDir t;
  LoopFileSystem labelled(t, "lab", "GLIMTEST"), bare(t, "bare", "");
  if (!labelled.Mounted() || !bare.Mounted()) GTEST_SKIP() << "no loop-mounted file system here";
  struct Case {
    const char* marker;
    const char* says;  // after the drive letter
  };
  for (const Case& c : {Case{"LAB.MRK", " is GLIMTEST"}, Case{"BARE.MRK", " has no label"}}) {
    char letter = DriveHolding(c.marker);
    ASSERT_NE(letter, 0) << "no drive holds " << c.marker;
    EXPECT_EQ(VolumeLine(letter, {}), std::string(" Volume in drive ") + letter + c.says);
  }
  // Mapped, the same file system is the folder it is mapped to.
  EXPECT_EQ(VolumeLine('X', WithEnv("GLIMMON_DRIVE_X", labelled.Point())), " Volume in drive X is .../lab");
}

}  // namespace
}  // namespace glimmon::command::testing
