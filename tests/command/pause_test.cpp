// DIR /P in a terminal: a prompt after each screenful, one key to go on.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/command/harness.h"

namespace glimmon::command::testing {
namespace {

// Reads from the terminal until `want` shows up or the program ends.
bool ReadUntil(int fd, std::string& seen, const std::string& want) {
  char buf[4096];
  while (seen.find(want) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return false;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

TEST(CommandPause, SlashPStopsAfterEachScreenful) {
  TempDir t;
  for (int i = 0; i < 40; ++i) MakeFile(t / ("f" + std::to_string(i)), 1);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("GLIMMON_DRIVE_X", t.path().c_str(), 1);
    setenv("LC_ALL", "C", 1);
    execl(GLIMMON_COMMAND_BINARY, GLIMMON_COMMAND_BINARY, "/C", "DIR X:\\*.* /P", nullptr);
    _exit(127);
  }
  const std::string prompt = "Press any key to continue . . .";
  std::string seen;
  ASSERT_TRUE(ReadUntil(master, seen, prompt)) << seen;
  // 23 lines of the listing fill the screen above the prompt.
  std::string first = seen.substr(0, seen.find(prompt));
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 23) << first;
  EXPECT_NE(first.find(" Volume in drive X"), std::string::npos);
  EXPECT_EQ(first.find("bytes free"), std::string::npos);
  ASSERT_EQ(write(master, " ", 1), 1);
  std::string rest;
  ASSERT_TRUE(ReadUntil(master, rest, prompt)) << rest;  // the second screenful
  ASSERT_EQ(write(master, "x", 1), 1);
  std::string last;
  ASSERT_TRUE(ReadUntil(master, last, "bytes free")) << last;
  int status;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(master);
}

}  // namespace
}  // namespace glimmon::command::testing
