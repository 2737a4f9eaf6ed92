// The work file followed while the interpreter writes it: only a regular
// file this run made is read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/follow.h"
#include "tests/support/inprocess.h"

namespace glimmon::testing {
namespace {

// A FIFO, a link or a folder under the work file's name is refused at once
// (no hang, nothing read through the link), and reported once only.
TEST(GrowingListing, AFifoALinkOrAFolderIsRefusedOnceAndNeverWaitedOn) {
  for (const char* what : {"fifo", "link", "folder"}) {
    SCOPED_TRACE(what);
    InProcess p;
    p.dir.Write("victim.txt", " Directory of C:\\\r\n");
    if (what == std::string_view("fifo")) ASSERT_EQ(::mkfifo("GLIMMON.TMP", 0600), 0);
    else if (what == std::string_view("link")) std::filesystem::create_symlink(p.dir.path() / "victim.txt", "GLIMMON.TMP");
    else std::filesystem::create_directory("GLIMMON.TMP");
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
