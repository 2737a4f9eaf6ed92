// Children in process groups of their own, stopped with their groups: a
// child that ignores SIGTERM is killed once the (here shortened) grace has
// passed, and what its group started goes with it.
#include "platform/cleanup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/support/inprocess.h"

namespace glimmon {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

bool Alive(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (pid.empty() || !std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// A process sent SIGKILL may take the kernel a while to end on a loaded
// machine, longer than the shortened grace the stop waits for it: wait for
// the end itself. One that was never killed (a sleep of 1000 s) stays.
bool Ends(const std::string& pid) {
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (Alive(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(1000);
  }
  return true;
}

// Starts a shell that ignores SIGTERM (or not) and a `sleep` in its group;
// returns the shell's pid once both run, with the sleep's in `grandchild`.
pid_t StartGroup(const TempDir& dir, bool stubborn, std::string& grandchild) {
  std::string script = std::string(stubborn ? "trap '' TERM; " : "") +
                       "sleep 1000 & echo $! > grandchild.tmp; mv grandchild.tmp grandchild.pid; wait";
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(SpawnChild(pid, "/bin/sh", nullptr, const_cast<char**>(argv)), 0);
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!dir.Exists("grandchild.pid") && std::chrono::steady_clock::now() < deadline) usleep(1000);
  grandchild = dir.Read("grandchild.pid");
  while (!grandchild.empty() && grandchild.back() == '\n') grandchild.pop_back();
  return pid;
}

TEST(ChildGroups, AGroupIsStoppedWholeAndOneThatIgnoresSigtermAfterTheGrace) {
  SetChildGrace(20ms);
  for (bool stubborn : {false, true}) {
    SCOPED_TRACE(stubborn ? "ignores SIGTERM" : "ends on SIGTERM");
    TempDir dir;
    std::string grandchild;
    pid_t pid = StartGroup(dir, stubborn, grandchild);
    ASSERT_TRUE(Alive(std::to_string(pid)) && Alive(grandchild));
    EXPECT_EQ(::getpgid(pid), pid) << "a group of its own";
    auto start = std::chrono::steady_clock::now();
    StopChild(pid);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(Ends(std::to_string(pid)));
    EXPECT_TRUE(Ends(grandchild)) << "the rest of the group went too";
  }
  SetChildGrace(kChildGrace);
}

// A leader that has ended leaves its group registered while anything of
// it still runs; the end of the program stops that too.
TEST(ChildGroups, WhatALeaderLeftRunningIsStoppedAtTheEnd) {
  SetChildGrace(20ms);
  TempDir dir;
  const char* argv[] = {"/bin/sh", "-c", "sleep 1000 & echo $! > left.tmp; mv left.tmp left.pid", nullptr};
  pid_t pid = -1;
  ASSERT_EQ(SpawnChild(pid, "/bin/sh", nullptr, const_cast<char**>(argv)), 0);
  int status;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ChildReaped(pid);
  std::string left = dir.Read("left.pid");
  while (!left.empty() && left.back() == '\n') left.pop_back();
  ASSERT_TRUE(Alive(left));
  CleanUp();
  EXPECT_TRUE(Ends(left));
  SetChildGrace(kChildGrace);
}

}  // namespace
}  // namespace glimmon
