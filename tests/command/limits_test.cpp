// Trees at the edges: sums past 2^64 bytes, few descriptors, names by the
// hundred thousand. Every entry is counted and every digit kept.
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/command/harness.h"

namespace glimmon::command::testing {
namespace {

constexpr long kTmpfsMagic = 0x01021994;

// A folder on tmpfs, which takes sparse files of any size up to 2^63-1
// bytes: /dev/shm when it is tmpfs, else a tmpfs mounted in a mount
// namespace of this test process alone. Empty when neither is possible.
std::string TmpfsFolder() {
  struct statfs fs {};
  if (statfs("/dev/shm", &fs) == 0 && fs.f_type == kTmpfsMagic && access("/dev/shm", W_OK) == 0) {
    std::string tmpl = "/dev/shm/glimmon-command-test-XXXXXX";
    if (mkdtemp(tmpl.data())) return tmpl;
  }
  std::string tmpl = "/tmp/glimmon-command-tmpfs-XXXXXX";
  if (!mkdtemp(tmpl.data())) return {};
  if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", tmpl.c_str(), "tmpfs", 0, "size=1m") != 0) {
    rmdir(tmpl.c_str());
    return {};
  }
  return tmpl;
}

TEST(CommandLimits, ByteSumsPast2To64KeepEveryDigit) {
  const std::string root = TmpfsFolder();
  if (root.empty()) GTEST_SKIP() << "no tmpfs to hold files of 2^63-1 bytes";
  constexpr uint64_t kHuge = 9223372036854775807ULL;  // 2^63-1, the largest file size
  MakeDir(root + "/sub");
  MakeFile(root + "/sub/a.img", kHuge);
  MakeFile(root + "/sub/b.img", kHuge);
  MakeFile(root + "/sub/c.img", kHuge);
  MakeFile(root + "/small", 5);
  Outcome run = RunLine("DIR X:\\ /S", root);
  std::filesystem::remove_all(root);
  ASSERT_EQ(run.status, 0) << run.err;
  // 3 x (2^63-1) = 27,670,116,110,564,327,421; wrapped it was 9,223,372,036,854,775,805.
  EXPECT_NE(run.out.find("        3 file(s) 27670116110564327421 bytes\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("     Total files listed:\r\n        4 file(s) 27670116110564327426 bytes\r\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace glimmon::command::testing
