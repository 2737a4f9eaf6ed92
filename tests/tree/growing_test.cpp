// The work file followed while the interpreter writes it: only a regular
// file this run made is read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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

bool HasNews(const GrowingFile& file, int timeout_ms) {
  pollfd p{file.GrowthFd(), POLLIN, 0};
  return ::poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN);
}

void Append(const char* name, std::string_view bytes) {
  int fd = ::open(name, O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// The reader is woken by each write to the file it opened, and by nothing
// written to another file put under the same name.
TEST(GrowingListing, EachWriteToTheOpenedFileWakesTheReaderAndNoOtherFileDoes) {
  InProcess p;
  p.dir.Write("GLIMMON.TMP", " Directory of C:\\\r\nhalf");
  std::vector<std::string> lines;
  p.Run([&](Glimmon&) {
    GrowingFile file("GLIMMON.TMP");
    auto read = [&] {
      file.ReadLines([&](std::string_view block) {
        while (!block.empty()) lines.emplace_back(NextLine(block));
      });
    };
    read();
    ASSERT_GE(file.GrowthFd(), 0);
    EXPECT_FALSE(HasNews(file, 0));
    Append("GLIMMON.TMP", " a line\r\n");
    EXPECT_TRUE(HasNews(file, 10'000));
    read();
    EXPECT_FALSE(HasNews(file, 0));  // the news was taken with the lines
    // Another file under the name: the reader keeps to the one it opened.
    ASSERT_EQ(::rename("GLIMMON.TMP", "old.tmp"), 0);
    p.dir.Write("GLIMMON.TMP", "other\r\n");
    Append("GLIMMON.TMP", "more\r\n");
    EXPECT_FALSE(HasNews(file, 0));
    Append("old.tmp", "end\r\n");
    EXPECT_TRUE(HasNews(file, 10'000));
    read();
  });
  EXPECT_EQ(lines, (std::vector<std::string>{" Directory of C:\\", "half a line", "end"}));
}

}  // namespace
}  // namespace glimmon::testing
