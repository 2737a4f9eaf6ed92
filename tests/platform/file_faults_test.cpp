// The text files on a scripted file port: a failed call goes to the
// recovery once; Retry completes the file exactly as if nothing had failed,
// Skip leaves the name as it was; no fresh file is left behind either way.
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/inprocess.h"
#include "tests/support/scripted_files.h"

namespace glimmon::testing {
namespace {

constexpr RecoveryAction kRetry = RecoveryAction::Retry, kSkip = RecoveryAction::Skip;

// The error numbers that reached the recovery, which answered each with the
// next decision of `decisions`.
struct Recorded {
  std::vector<int> errors;
};

void Decide(Recorded& record, std::deque<RecoveryAction> decisions) {
  ArmRecovery([&record, decisions](int error, int) mutable {
    record.errors.push_back(error);
    RecoveryAction next = decisions.empty() ? kSkip : decisions.front();
    if (!decisions.empty()) decisions.pop_front();
    return next;
  });
}

// Seven lines of 30,000 bytes: the writer sends lines 1-3 in its first
// write, 4-6 in its second and line 7 at Close in its third.
std::vector<std::string> SevenLines() {
  std::vector<std::string> lines;
  for (char c = 'a'; c < 'h'; ++c) lines.emplace_back(30000, c);
  return lines;
}

std::string AsFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::string kOld = "the report of an earlier run\r\n";

struct WriteCase {
  const char* what;
  FileCall call;
  int nth;
  std::vector<FileAnswer> answers;
  std::deque<RecoveryAction> decisions;
  std::vector<int> errors;
  bool replaced;  // else the old file stays
};

const WriteCase kWriteCases[] = {
    {"the second write fails twice, then succeeds", FileCall::kWrite, 2, {Fail(ENOSPC), Fail(ENOSPC)},
     {kRetry, kRetry}, {kDiskFull, kDiskFull}, true},
    {"a short write, then disk full", FileCall::kWrite, 2, {Short(1000), Fail(ENOSPC)}, {kRetry}, {kDiskFull}, true},
    {"two short writes, then disk full twice", FileCall::kWrite, 1,
     {Short(7), Short(70001), Fail(ENOSPC), Fail(ENOSPC)}, {kRetry, kRetry}, {kDiskFull, kDiskFull}, true},
    {"the write at Close fails once", FileCall::kWrite, 3, {Fail(EIO)}, {kRetry}, {kDeviceIoError}, true},
    {"the creation fails once", FileCall::kOpen, 1, {Fail(ENOSPC)}, {kRetry}, {kDiskFull}, true},
    {"the renaming fails once", FileCall::kRename, 1, {Fail(EACCES)}, {kRetry}, {kPermissionDenied}, true},
    {"a failed write skipped", FileCall::kWrite, 2, {Fail(ENOSPC)}, {kSkip}, {kDiskFull}, false},
    {"the write at Close skipped", FileCall::kWrite, 3, {Short(5), Fail(ENOSPC)}, {kSkip}, {kDiskFull}, false},
    {"the renaming skipped", FileCall::kRename, 1, {Fail(EIO)}, {kSkip}, {kDeviceIoError}, false},
    // What a failed close lost is gone: no retry brings it back.
    {"the closing fails", FileCall::kClose, 1, {Fail(EIO)}, {kRetry}, {kDeviceIoError}, false},
};

TEST(FileFaults, AWriteRetriedCompletesTheFileOnceAndASkippedOneLeavesTheOld) {
  const std::vector<std::string> lines = SevenLines();
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("THE.TXT", kOld);
    ScriptedFiles files;
    files.Script(c.call, c.nth, c.answers);
    Recorded record;
    Decide(record, c.decisions);
    {
      TextWriter out("THE.TXT");
      for (const std::string& line : lines) out.WriteLine(line);
      out.Close();
      EXPECT_EQ(out.Written(), c.replaced);
    }
    ArmRecovery({});
    EXPECT_EQ(record.errors, c.errors);
    std::string now = dir.Read("THE.TXT");
    EXPECT_TRUE(now == (c.replaced ? AsFile(lines) : kOld)) << now.size() << " bytes";
    EXPECT_EQ(HiddenNames(dir.path()), std::vector<std::string>{});
  }
}

// The first skipped step abandons the file: nothing more is written or
// reported, the fresh file is gone at once, and the writer says why in words.
TEST(FileFaults, AfterASkippedStepNothingMoreIsTriedOrReported) {
  const struct {
    const char* what;
    FileCall call;
    int error, writes;
    const char* failure;
  } cases[] = {
      {"the creation", FileCall::kOpen, kDiskFull, 0, "No space left on device"},
      {"the first write", FileCall::kWrite, kDiskFull, 1, "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ScriptedFiles files;
    files.Script(c.call, 1, {Fail(ENOSPC), Fail(ENOSPC), Fail(ENOSPC)});
    Recorded record;
    Decide(record, {kSkip, kSkip, kSkip});
    {
      TextWriter out("THE.TXT");
      std::vector<std::string> lines = SevenLines();
      out.WriteLine(lines[0]);
      out.WriteLine(lines[1]);
      out.WriteLine(lines[2]);
      EXPECT_EQ(HiddenNames(dir.path()), std::vector<std::string>{}) << "removed at once";
      for (size_t i = 3; i < lines.size(); ++i) out.WriteLine(lines[i]);
      out.Close();
      EXPECT_FALSE(out.Written());
      EXPECT_EQ(out.Failure(), c.failure);
    }
    ArmRecovery({});
    EXPECT_EQ(record.errors, std::vector<int>{c.error});
    EXPECT_EQ(files.Calls(FileCall::kWrite), c.writes);
    EXPECT_FALSE(dir.Exists("THE.TXT"));
  }
}

struct ReadCase {
  const char* what;
  FileCall call;
  int nth;
  std::vector<FileAnswer> answers;
  RecoveryAction decision;
  int error;
  std::vector<std::string> lines;  // what the read loop gets
};

// A first read of 14 bytes takes "one\r\ntwo\r\nthre", of 10 "one\r\ntwo\r\n".
const ReadCase kReadCases[] = {
    {"a read fails inside a line, retried", FileCall::kRead, 1, {Short(14), Fail(EIO)}, kRetry,
     kDeviceIoError, {"one", "two", "three", "four"}},
    {"a read fails between two lines, retried", FileCall::kRead, 1, {Short(10), Fail(EIO)}, kRetry,
     kDeviceIoError, {"one", "two", "three", "four"}},
    // The skipped ReadLine leaves its line as it was.
    {"a read fails inside a line, skipped", FileCall::kRead, 1, {Short(14), Fail(EIO)}, kSkip,
     kDeviceIoError, {"one", "two", "two"}},
    {"a read fails between two lines, skipped", FileCall::kRead, 1, {Short(10), Fail(EIO)}, kSkip,
     kDeviceIoError, {"one", "two"}},
    {"the first read fails, retried", FileCall::kRead, 1, {Fail(EIO)}, kRetry, kDeviceIoError,
     {"one", "two", "three", "four"}},
    {"the opening fails, retried", FileCall::kOpen, 1, {Fail(EMFILE)}, kRetry, kTooManyFiles,
     {"one", "two", "three", "four"}},
    {"the opening fails, skipped", FileCall::kOpen, 1, {Fail(EMFILE)}, kSkip, kTooManyFiles, {}},
};

TEST(FileFaults, AReadRetriedGoesOnWhereItFailedAndASkippedOneEndsTheFile) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("THE.TXT", "one\r\ntwo\r\nthree\r\nfour\r\n");
    ScriptedFiles files;
    files.Script(c.call, c.nth, c.answers);
    Recorded record;
    Decide(record, {c.decision});
    std::vector<std::string> lines;
    {
      TextReader in("THE.TXT");
      std::string line;
      while (!in.AtEnd()) {
        in.ReadLine(line);
        lines.push_back(line);
      }
    }
    ArmRecovery({});
    EXPECT_EQ(record.errors, std::vector<int>{c.error});
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(FileFaults, ADeleteThatFailsIsReportedAndRetried) {
  TempDir dir;
  dir.Write("THE.TMP", "x");
  ScriptedFiles files;
  files.Script(FileCall::kUnlink, 1, {Fail(EACCES), Fail(EIO)});
  Recorded record;
  Decide(record, {kRetry, kSkip});
  DeleteFile("THE.TMP");  // 70, retried: 57, skipped
  EXPECT_TRUE(dir.Exists("THE.TMP"));
  DeleteFile("THE.TMP");
  ArmRecovery({});
  EXPECT_EQ(record.errors, (std::vector<int>{kPermissionDenied, kDeviceIoError}));
  EXPECT_FALSE(dir.Exists("THE.TMP"));
  EXPECT_EQ(files.Calls(FileCall::kUnlink), 3);
}

}  // namespace
}  // namespace glimmon::testing
