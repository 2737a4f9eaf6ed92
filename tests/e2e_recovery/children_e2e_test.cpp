// Children end with the program: however GLIMMON ends (a signal, Ctrl+C,
// a closed terminal, the credits), the command it runs and any spooler are
// gone with their whole process groups, and the work file with them.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/pty_harness.h"

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// A process that still runs: /proc has it, and not as a zombie.
bool Alive(const std::string& pid_text) {
  if (pid_text.empty()) return false;
  std::ifstream stat("/proc/" + pid_text + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// An interpreter whose listing never ends: it writes part of the work
// file, starts a second process in its group and waits for it. The pids
// are in interp.pid and grandchild.pid once both run. With `stubborn` both
// ignore SIGINT, SIGTERM and SIGHUP.
void WriteEndlessInterpreter(const fs::path& path, bool stubborn) {
  WriteStandIn(path, std::string(stubborn ? "trap '' INT TERM HUP\n" : "") +
                         "    printf ' Volume in drive C has no label\\r\\n\\r\\n' > GLIMMON.TMP\n"
                         "    sleep 1000 &\n"
                         "    echo $! > grandchild.tmp; mv grandchild.tmp grandchild.pid\n"
                         "    echo $$ > interp.tmp; mv interp.tmp interp.pid\n"
                         "    wait");
}

enum class End { kSigterm, kSighup, kSigint, kCtrlC, kClosedTerminal };

struct EndCase {
  const char* name;
  End end;
  bool stubborn;
  int status;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ChildrenEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ChildrenEnd, TheListingAndItsGroupAndTheWorkFileGoWithTheProgram) {
  const EndCase& c = GetParam();
  TempDir dir;
  fs::path comspec = dir.path() / "endless.sh";
  WriteEndlessInterpreter(comspec, c.stubborn);
  PtyOptions o;
  o.cwd = dir.path().string();
  o.env = {{"COMSPEC", comspec.string()}, {"GLIMMON_SOUND", "off"}};
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitForText("enter the letter of the drive")) << p.Dump();
  p.Type("c\r");
  ASSERT_TRUE(p.WaitUntil([&] { return dir.Exists("interp.pid"); })) << p.Dump();
  const std::string interp = Trimmed(dir.Read("interp.pid"));
  const std::string grandchild = Trimmed(dir.Read("grandchild.pid"));
  ASSERT_TRUE(Alive(interp) && Alive(grandchild));
  ASSERT_TRUE(dir.Exists("GLIMMON.TMP"));
  switch (c.end) {
    case End::kSigterm: p.Signal(SIGTERM); break;
    case End::kSighup: p.Signal(SIGHUP); break;
    case End::kSigint: p.Signal(SIGINT); break;
    case End::kCtrlC: p.Type("\x03"); break;
    case End::kClosedTerminal: p.HangUp(); break;
  }
  EXPECT_EQ(p.WaitForExit(), c.status);
  EXPECT_FALSE(Alive(interp)) << "the interpreter outlived the program";
  EXPECT_FALSE(Alive(grandchild)) << "a process of the interpreter's group outlived the program";
  EXPECT_FALSE(dir.Exists("GLIMMON.TMP")) << "the work file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ChildrenEnd,
    ::testing::Values(EndCase{"Sigterm", End::kSigterm, false, 128 + SIGTERM},
                      EndCase{"Sighup", End::kSighup, false, 128 + SIGHUP},
                      EndCase{"Sigint", End::kSigint, false, 128 + SIGINT},
                      EndCase{"CtrlC", End::kCtrlC, false, 128 + SIGINT},
                      EndCase{"ClosedTerminal", End::kClosedTerminal, false, 128 + SIGHUP},
                      // Killed once the short grace has passed.
                      EndCase{"CtrlCIgnored", End::kCtrlC, true, 128 + SIGINT},
                      EndCase{"SigtermIgnored", End::kSigterm, true, 128 + SIGTERM}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// A spooler that stays after its job: stopped when the program ends, by
// a signal or through the credits.
TEST(ChildrenEndWithTheProgram, ASpoolerThatStaysIsStoppedAtTheEnd) {
  struct Case {
    const char* spooler;
    bool quit;  // through the menu; otherwise SIGTERM while the job ends
    int status;
  };
  const Case cases[] = {
      {"|echo $$ > spooler.tmp; mv spooler.tmp spooler.pid; exec sleep 1001", false, 128 + SIGTERM},
      {"|cat > job.prn; sleep 1001 & echo $! > spooler.tmp; mv spooler.tmp spooler.pid", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spooler);
    TempDir dir;
    fs::path drive = dir.path() / "drive", work = dir.path() / "work";
    fs::create_directories(drive);
    fs::create_directories(work);
    dir.Write("drive/README.TXT", "hello\r\n");
    PtyOptions o = GlimmonOnDrive(drive.string(), work.string());
    o.env.emplace_back("GLIMMON_PRINTER", c.spooler);
    PtyProgram p(o);
    ASSERT_TRUE(ScanDriveC(p)) << p.Dump();
    p.Type("p\r");
    ASSERT_TRUE(p.WaitForText("Enter one of the above commands...")) << p.Dump();
    p.Type("g\r");
    ASSERT_TRUE(p.WaitUntil([&] { return dir.Exists("work/spooler.pid"); })) << p.Dump();
    const std::string spooler = Trimmed(dir.Read("work/spooler.pid"));
    ASSERT_TRUE(Alive(spooler));
    if (c.quit) {
      ASSERT_TRUE(p.WaitForText("Print it to Screen or Printer, or Quit (S,P, or Q)?")) << p.Dump();
      p.Type("q\r");
    } else {
      p.Signal(SIGTERM);
    }
    EXPECT_EQ(p.WaitForExit(), c.status) << p.Dump();
    EXPECT_FALSE(Alive(spooler)) << "the spooler outlived the program";
  }
}

}  // namespace
}  // namespace glimmon::testing
