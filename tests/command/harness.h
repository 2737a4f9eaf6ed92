// Running glimmon-command as a user does, on real directory trees in a
// temporary folder of each test's own.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pipe_run.h"

namespace glimmon::command::testing {

using Outcome = ::glimmon::testing::PipeOutcome;

struct RunOptions {
  std::vector<std::pair<std::string, std::string>> env;  // added or replaced
  std::string cwd;                                       // empty: inherited
  bool as_nobody = false;  // when root: run (a copy) as uid/gid 65534, so permissions bite
  std::string stdout_file;  // standard output opened on this file, not captured
  int stdout_flags = 01;    // how it is opened (O_WRONLY)
  int fd_limit = 0;         // RLIMIT_NOFILE (soft and hard) for the child; 0: inherited
  int process_limit = 0;    // with as_nobody: RLIMIT_NPROC, threads included; 0: inherited
};

RunOptions WithEnv(const std::string& name, const std::string& value);
RunOptions AsNobody();
RunOptions In(const std::string& cwd);  // run in that folder

// Runs the built program with these arguments. The child gets LC_ALL=C and
// TZ=UTC0 unless `options.env` says otherwise, and no GLIMMON_DRIVE_* or
// GLIMMON_COMMAND_* variable of the caller's.
Outcome RunProgram(const std::vector<std::string>& args, const RunOptions& options = {});

// "glimmon-command /C <line>" with drive X: mapped to `drive_x`.
Outcome RunLine(const std::string& line, const std::string& drive_x, RunOptions options = {});

// A fresh directory, removed with all it holds (permissions restored first).
class TempDir {
 public:
  // Below `base`, or TMPDIR, or /tmp.
  explicit TempDir(const std::string& base = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

// Seconds since 1970 of "YYYY-MM-DD HH:MM" read as UTC.
int64_t Utc(const std::string& when);

void MakeDir(const std::string& path);
void MakeFile(const std::string& path, uint64_t size);  // sparse, by truncation
void MakeSymlink(const std::string& target, const std::string& path);
void MakeFifo(const std::string& path);
void SetTime(const std::string& path, int64_t utc_seconds);  // never follows links
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// The lines of a CR LF text; a bare LF or CR fails the current test.
std::vector<std::string> Lines(const std::string& text);

// What a reader of the listing (the main program's parser) takes from it:
// header lines and, per directory, the entry lines counted as files by their
// time colon in column 36 and the ten byte-count characters of its summary.
struct ParsedDir {
  std::string header;  // the text after " Directory of "
  uint64_t files = 0;  // entry lines with the colon and without "<DIR>"
  uint64_t dirs = 0;   // entry lines with "<DIR>"
  std::string bytes;   // the summary's byte count (columns 19-28, or more)
  uint64_t summary_files = 0;
};
struct Parsed {
  std::string volume, serial;
  std::vector<ParsedDir> dirs;
  std::string total_bytes;
  uint64_t total_files = 0;
  bool has_free_line = false;
};
Parsed ParseListing(const std::string& text);

}  // namespace glimmon::command::testing
