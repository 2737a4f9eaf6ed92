// The program's own files in a folder others may share: only a regular
// file is read or replaced, nothing waits on a planted name, and a written
// file appears whole or not at all.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Runs `body` with every failure recorded and skipped.
std::vector<int> Failures(const std::function<void()>& body) {
  std::vector<int> errors;
  ArmRecovery([&](int error, int) {
    errors.push_back(error);
    return RecoveryAction::Skip;
  });
  body();
  ArmRecovery({});
  return errors;
}

// What may stand under the file's name, made in `dir` (the working
// directory), with `outside` a folder of someone else's.
struct Planted {
  const char* what;
  std::function<void(const TempDir& dir, const TempDir& outside)> make;
};

const Planted kPlanted[] = {
    {"a link to someone else's file",
     [](const TempDir&, const TempDir& outside) {
       fs::create_symlink(outside.path() / "victim", "THE.TXT");
     }},
    {"a link to a file that is not there yet",
     [](const TempDir&, const TempDir& outside) {
       fs::create_symlink(outside.path() / "absent", "THE.TXT");
     }},
    {"a link to /dev/zero", [](const TempDir&, const TempDir&) { fs::create_symlink("/dev/zero", "THE.TXT"); }},
    {"a FIFO", [](const TempDir&, const TempDir&) { ASSERT_EQ(::mkfifo("THE.TXT", 0600), 0); }},
    {"a directory", [](const TempDir&, const TempDir&) { fs::create_directory("THE.TXT"); }},
};

TEST(OwnFiles, APlantedNameIsAnErrorAtTheOpeningAndIsLeftAsItWas) {
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(p.what);
    TempDir outside;
    outside.Write("victim", "someone else's\n");
    TempDir dir;
    p.make(dir, outside);
    const auto type = fs::symlink_status("THE.TXT").type();
    // A FIFO that another process holds open must not be waited on either.
    int holder = fs::is_fifo(fs::symlink_status("THE.TXT")) ? ::open("THE.TXT", O_RDWR | O_NONBLOCK) : -1;
    auto start = std::chrono::steady_clock::now();
    std::vector<int> read_errors = Failures([] {
      TextReader in("THE.TXT");
      EXPECT_TRUE(in.AtEnd());
    });
    std::vector<int> write_errors = Failures([] {
      TextWriter out("THE.TXT");
      out.WriteLine("report");
      out.Close();
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "nothing waits";
    ASSERT_FALSE(read_errors.empty());
    EXPECT_EQ(read_errors[0], kPathFileAccessError);
    ASSERT_FALSE(write_errors.empty());
    EXPECT_EQ(write_errors[0], kPathFileAccessError);
    EXPECT_EQ(fs::symlink_status("THE.TXT").type(), type) << "the name is left as it was";
    EXPECT_EQ(outside.Read("victim"), "someone else's\n");
    EXPECT_FALSE(fs::exists(outside.path() / "absent"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"THE.TXT"}) << "no temporary file is left";
    if (holder >= 0) ::close(holder);
  }
}

TEST(OwnFiles, ARegularFileIsReplacedOnlyWhenTheNewOneIsComplete) {
  TempDir dir;
  dir.Write("THE.TXT", "old\r\n");
  ASSERT_EQ(::link("THE.TXT", "OTHER.LNK"), 0);  // a second name of the old file
  {
    TextWriter out("THE.TXT");
    out.WriteLine("new");
    EXPECT_EQ(dir.Read("THE.TXT"), "old\r\n") << "nothing shows before the end";
    // Dropped without Close (as when the program ends half-way): the old
    // file stays, and the fresh one goes.
  }
  EXPECT_EQ(dir.Read("THE.TXT"), "old\r\n");
  EXPECT_TRUE(Failures([] {
                TextWriter out("THE.TXT");
                out.WriteLine("new");
                out.Close();
              }).empty());
  EXPECT_EQ(dir.Read("THE.TXT"), "new\r\n");
  EXPECT_EQ(dir.Read("OTHER.LNK"), "old\r\n") << "the other name's file is not written through";
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 2);
}

TEST(OwnFiles, ALineOfAnyLengthIsReadWhole) {
  TempDir dir;
  const std::string longest(3 * 1024 * 1024 + 17, 'x');
  dir.Write("THE.TXT", "first\r\n" + longest + "\r\n" + longest + "y\r\nlast");
  std::vector<std::string> lines;
  EXPECT_TRUE(Failures([&] {
                TextReader in("THE.TXT");
                std::string line;
                while (!in.AtEnd()) {
                  in.ReadLine(line);
                  lines.push_back(line);
                }
              }).empty());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_TRUE(lines[1] == longest);
  EXPECT_TRUE(lines[2] == longest + "y");
  EXPECT_EQ(lines[3], "last");
}

}  // namespace
}  // namespace glimmon
