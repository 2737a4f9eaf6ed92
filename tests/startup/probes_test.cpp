// The start-up dialogue in process, with a stand-in command interpreter
// (COMSPEC) that answers VER and the drive probe from fixed texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "startup/probes.h"
#include "tests/support/fixture_interpreter.h"
#include "tests/support/inprocess.h"
#include "tests/support/scripted_files.h"

namespace glimmon::testing {
namespace {

using Dir = FixtureInterpreter::Dir;

const std::string kVersion622 = "\r\nMS-DOS Version 6.22\r\n\r\n";
const std::string kDriveLines =
    "\r\n Volume in drive C is DISK1\r\n Volume Serial Number is 1A2B-3C4D\r\n"
    " Directory of C:\\\r\n\r\nFile not found\r\n";
const std::string kPrompt = "To proceed, enter the letter of the drive to be evaluated... ";
const std::string kQuitLine = "To Quit GLIMMON now, press the Enter key.";
const std::string kNotFound = "I can't find that drive. Try again.";
const std::string kVerCommand = "/C VER > GLIMMON.TMP";

// One run of the stage under the screen frame, as the main sequence has it.
struct Case {
  explicit Case(const std::string& version_output, Dir dir = Dir::kWrites,
                const std::string& dir_output = kDriveLines)
      : interpreter(p.dir.path() / "interp", version_output, dir, dir_output),
        comspec("COMSPEC", interpreter.Path()) {}

  int Run(const std::string& keys) {
    p.keys.Type(keys);
    return p.Run([](Glimmon& g) {
      DrawScreenFrame(g);
      RunStartUpProbes(g);
    });
  }

  // The cues in the order played: 1 the two-note tune, 2 the low tone.
  std::vector<int> Cues() const {
    std::vector<int> cues;
    for (const auto& notes : p.speaker.played)
      cues.push_back(notes.front().hz == 440 ? 1 : notes.front().hz == 38 ? 2 : 0);
    return cues;
  }

  bool WorkFileExists() const { return p.dir.Exists("GLIMMON.TMP"); }

  InProcess p;
  FixtureInterpreter interpreter;
  ScopedEnv comspec;
};

TEST(StartUpProbes, AcceptedDriveLeavesTheDialogueInItsRows) {
  Case c(kVersion622);
  EXPECT_EQ(c.Run("c\r"), -1);
  const std::vector<std::string> introduction = {
      "",
      "GLIMMON is a more powerful version of DOS's TREE command.",
      "",
      "It can be useful to you in organizing your hard disk.",
      "",
      "GLIMMON's tree is alphabetized. It shows each branch's size in files and bytes.",
      "You can scroll through it on your screen, print it on your printer, or both.",
      "It remains on your disk in a file called GLIMMON.TXT, which you can view or",
      "print with DOS's EDIT or TYPE commands, or with your favorite editor.",
      "",
      "",
  };
  for (size_t i = 0; i < introduction.size(); ++i)
    EXPECT_EQ(c.p.Row(4 + static_cast<int>(i)), introduction[i]) << "row " << 4 + i;
  EXPECT_EQ(c.p.At(5, 1).fg, 7);
  EXPECT_EQ(c.p.Row(15), kQuitLine);
  EXPECT_EQ(c.p.At(15, 1).fg, 15);
  EXPECT_EQ(c.p.Row(16), "");
  EXPECT_EQ(c.p.Row(17), kPrompt + "c");
  EXPECT_EQ(c.p.Row(18), "");
  EXPECT_EQ(c.p.Row(19), "Looking for drive C:");
  EXPECT_EQ(c.p.At(19, 1).fg, 7);
  // The cursor stays behind the two blanks of the probe text.
  EXPECT_EQ(c.p.console.Row(), 19);
  EXPECT_EQ(c.p.console.Col(), 23);
  EXPECT_EQ(c.p.g.DriveSpec, "C:");
  EXPECT_EQ(c.interpreter.Commands(),
            (std::vector<std::string>{kVerCommand, "/C DIR C:ZQV.XX > GLIMMON.TMP"}));
  EXPECT_TRUE(c.WorkFileExists());  // the listing capture overwrites it
  EXPECT_EQ(c.Cues(), std::vector<int>{1});
}

TEST(StartUpProbes, AnswersThatSelectADrive) {
  const struct {
    std::string answer, drive;
  } cases[] = {{"c", "C:"}, {"C", "C:"}, {"c:", "C:"}, {"C:", "C:"}, {"z", "Z:"}, {"a:", "A:"}};
  for (const auto& t : cases) {
    SCOPED_TRACE("answer '" + t.answer + "'");
    Case c(kVersion622);
    EXPECT_EQ(c.Run(t.answer + "\r"), -1);
    EXPECT_EQ(c.p.g.DriveSpec, t.drive);
    EXPECT_EQ(c.interpreter.Commands().back(), "/C DIR " + t.drive + "ZQV.XX > GLIMMON.TMP");
  }
}

TEST(StartUpProbes, RejectedAnswersAreAskedForAgainOnTheSameRow) {
  for (std::string answer : {"CD", " C", "C:\\", "::", "1", ":", "*", "c:\\x & del *"}) {
    SCOPED_TRACE("answer '" + answer + "'");
    Case c(kVersion622);
    EXPECT_EQ(c.Run(answer + "\r" + "c\r"), -1);
    // The tune after the rejection, then at the start of the next cycle.
    EXPECT_EQ(c.Cues(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(c.p.Row(15), kQuitLine);
    EXPECT_EQ(c.p.Row(17), kPrompt + "c");  // the earlier answer is blanked
    EXPECT_EQ(c.p.Row(18), "");
    EXPECT_EQ(c.p.Row(19), "Looking for drive C:");
    EXPECT_EQ(c.p.g.DriveSpec, "C:");
    // Nothing of a rejected answer reaches a command line.
    EXPECT_EQ(c.interpreter.Commands(),
              (std::vector<std::string>{kVerCommand, "/C DIR C:ZQV.XX > GLIMMON.TMP"}));
  }
}

TEST(StartUpProbes, EnterAloneDeletesTheWorkFileAndEnds) {
  Case c(kVersion622);
  EXPECT_EQ(c.Run("\r"), 0);
  EXPECT_FALSE(c.WorkFileExists());
  EXPECT_EQ(c.interpreter.Commands(), std::vector<std::string>{kVerCommand});
  EXPECT_EQ(c.Cues(), std::vector<int>{1});
  EXPECT_EQ(c.p.Row(17), kPrompt.substr(0, kPrompt.size() - 1));
}

TEST(StartUpProbes, VersionLines) {
  const struct {
    const char* what;
    std::string output;
    bool accepted;
    std::string version_text;  // when refused
  } cases[] = {
      {"4.01", "\r\nMS-DOS Version 4.01\r\n\r\n", false, "MS-DOS Version 4.01"},
      {"5.00", "\r\nMS-DOS Version 5.00\r\n\r\n", true, ""},
      {"6.22", kVersion622, true, ""},
      {"10.0.1", "\r\nMicrosoft Windows [Version 10.0.19045]\r\n", true, ""},
      {"10.0.1 plain", "Version 10.0.1\r\n", true, ""},
      {"capitals only", "\r\nVERSION 6.22\r\n\r\n", false, ""},
      {"no number, then the next line", "Version\r\nMS-DOS Version 4.01   \r\n", false,
       "MS-DOS Version 4.01"},
      {"no number, then an accepted line", "MS-DOS Version x\r\nMS-DOS Version 6.22\r\n", true,
       ""},
      {"only the first numbered line counts", "Version 4.0\r\nVersion 6.22\r\n", false,
       "Version 4.0"},
      {"no version line", "\r\nBad command or file name\r\n", false, ""},
      {"empty work file", "", false, ""},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Case c(t.output);
    EXPECT_EQ(c.Run("\r"), 0);
    EXPECT_FALSE(c.WorkFileExists());
    EXPECT_EQ(c.interpreter.Commands(), std::vector<std::string>{kVerCommand});
    if (t.accepted) {
      EXPECT_EQ(c.p.Row(15), kQuitLine);
      EXPECT_EQ(c.Cues(), std::vector<int>{1});
    } else {
      EXPECT_EQ(c.p.Row(15), "This program requires MS-DOS Version 5.00 or higher.");
      EXPECT_EQ(c.p.Row(16), "The computer is using " + t.version_text + ". Sorry.");
      EXPECT_EQ(c.p.Row(17), "");
      EXPECT_EQ(c.Cues(), (std::vector<int>{1, 1}));  // the tune twice in a row
    }
  }
}

TEST(StartUpProbes, DriveProbeOutcomes) {
  const struct {
    const char* what;
    Dir dir;
    std::string output;
    bool found;
  } cases[] = {
      {"heading lines", Dir::kWrites, kDriveLines, true},
      {"a line of blanks", Dir::kWrites, "   \r\n", true},
      {"empty work file", Dir::kWrites, "", false},
      {"empty lines only", Dir::kWrites, "\r\n\r\n", false},
      // The version lines still in the work file are no answer of the drive.
      {"work file left alone", Dir::kUntouched, "", false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Case c(kVersion622, t.dir, t.output);
    int status = c.Run("q\r");
    EXPECT_EQ(c.p.Row(19), "Looking for drive Q:");
    if (t.found) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(c.p.g.DriveSpec, "Q:");
      EXPECT_TRUE(c.WorkFileExists());
      EXPECT_EQ(c.Cues(), std::vector<int>{1});
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(c.p.Row(20), kNotFound);
      EXPECT_FALSE(c.WorkFileExists());
      EXPECT_EQ(c.Cues(), (std::vector<int>{1, 2}));
    }
  }
}

TEST(StartUpProbes, DriveProbeThatCannotRunIsReportedAndFindsNothing) {
  Case c(kVersion622, Dir::kVanishes);
  EXPECT_EQ(c.Run("c\r"), 0);
  // The report follows the probe text and wraps onto row 20.
  EXPECT_EQ(c.p.Row(19) + c.p.Row(20),
            "Looking for drive C:  Error  53  in line  33 Pausing 5 seconds. Write down the "
            "Error number!");
  EXPECT_EQ(c.p.Row(21), "");
  EXPECT_EQ(c.p.Row(22), kNotFound);
  EXPECT_FALSE(c.WorkFileExists());
  EXPECT_EQ(c.Cues(), (std::vector<int>{1, 2}));
}

// Until the interpreter is there, Enter asks again and ESC ends the program.
TEST(StartUpProbes, MissingInterpreterIsAskedForUntilItIsThere) {
  for (bool appears : {false, true}) {
    SCOPED_TRACE(appears ? "interpreter put in place" : "ESC");
    InProcess p;
    const auto folder = p.dir.path() / "interp";
    ScopedEnv comspec("COMSPEC", (folder / "interpreter.sh").string());
    std::optional<FixtureInterpreter> interpreter;
    p.keys.Type("\r");
    if (appears) {
      p.keys.Do([&] { interpreter.emplace(folder, kVersion622, Dir::kWrites, kDriveLines); });
      p.keys.Type("\r" "c\r");
    } else {
      p.keys.Esc();
    }
    int status = p.Run([](Glimmon& g) {
      DrawScreenFrame(g);
      RunStartUpProbes(g);
    });
    EXPECT_EQ(p.Row(22), "The program cannot find COMMAND.COM!");  // asked a second time
    if (appears) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(p.Row(15), kQuitLine);
      EXPECT_EQ(p.g.DriveSpec, "C:");
      EXPECT_EQ(interpreter->Commands(),
                (std::vector<std::string>{kVerCommand, "/C DIR C:ZQV.XX > GLIMMON.TMP"}));
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(p.Row(15), "Working...");
      EXPECT_EQ(p.Row(17), "The program cannot find COMMAND.COM!");
      EXPECT_EQ(p.Row(19),
                "Correct the problem and press Enter to continue, or press ESC to quit...");
      EXPECT_FALSE(p.dir.Exists("GLIMMON.TMP"));
    }
  }
}

// A failed read of the drive probe's answer is the work-file problem: Enter
// reads it again, and the drive is found.
TEST(StartUpProbes, AFailedReadOfTheProbesAnswerIsReadAgainOnEnter) {
  Case c(kVersion622);
  ScriptedFiles files;
  c.p.keys.Type("q");
  c.p.keys.Do([&] { files.Script(FileCall::kRead, 1, {Fail(EIO)}); });  // VER's lines are read
  EXPECT_EQ(c.Run("\r\r"), -1);
  std::string window;  // the rows as one text: the message wraps
  for (int r = 4; r <= 25; ++r) window += c.p.Row(r) + std::string(80 - c.p.Row(r).size(), ' ');
  EXPECT_NE(window.find("The program cannot write its work file GLIMMON.TMP in " +
                        std::filesystem::canonical(c.p.dir.path()).string() +
                        " (error 57)!"),
            std::string::npos) << window;
  EXPECT_EQ(c.p.g.DriveSpec, "Q:");
  EXPECT_EQ(window.find(kNotFound), std::string::npos) << window;
  EXPECT_TRUE(c.WorkFileExists());
}

// The work file that cannot be deleted when the user quits at the drive
// prompt: the same problem, and Enter deletes it.
TEST(StartUpProbes, AWorkFileThatCannotBeDeletedIsAskedAboutUntilItIs) {
  Case c(kVersion622);
  ScriptedFiles files;
  files.Script(FileCall::kUnlink, 1, {Fail(EIO)});
  EXPECT_EQ(c.Run("\r\r"), 0);
  EXPECT_EQ(files.Calls(FileCall::kUnlink), 2);
  EXPECT_FALSE(c.WorkFileExists());
}

}  // namespace
}  // namespace glimmon::testing
