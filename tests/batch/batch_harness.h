// The real glimmon run from a script (no terminal anywhere), on real
// folders, and what its tests compare.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pipe_run.h"

namespace glimmon::testing {

using BatchOutcome = PipeOutcome;

struct BatchOptions {
  explicit BatchOptions(const std::filesystem::path& folder = {}) : cwd(folder.string()) {}
  BatchOptions& Env(const std::string& name, const std::string& value) {
    env.emplace_back(name, value);
    return *this;
  }
  BatchOptions& AsNobody(bool yes = true) {
    as_nobody = yes;
    return *this;
  }
  BatchOptions& Stdout(const std::string& file) {
    stdout_file = file;
    return *this;
  }
  // The current folder is removed just before glimmon starts in it, as
  // when another shell removed the folder this one stands in.
  BatchOptions& RemovedFolder(bool yes = true) {
    removed_folder = yes;
    return *this;
  }
  BatchOptions& FdLimit(int limit) {
    fd_limit = limit;
    return *this;
  }

  std::string cwd;                                        // empty: the test's own
  std::vector<std::pair<std::string, std::string>> env;  // set over the test's
  bool as_nobody = false;   // run through setpriv as uid/gid 65534
  std::string stdout_file;  // standard output opened on this file instead of a pipe
  int fd_limit = 0;         // RLIMIT_NOFILE (soft and hard); 0: inherited
  bool removed_folder = false;
};

// `glimmon ARGS...`, with COMSPEC and every GLIMMON_DRIVE_* of the test's
// environment removed, so the bundled interpreter and its own drive map run.
BatchOutcome RunGlimmon(const std::vector<std::string>& args, const BatchOptions& options = BatchOptions());

// A folder tree of files of given sizes; the folders a path needs are made.
void MakeFile(const std::filesystem::path& path, size_t bytes);
std::string ReadFile(const std::filesystem::path& path);

// Code page 437 in CR LF lines to UTF-8 in LF lines, by the C library's
// own converter rather than the program's table.
std::string Cp437ReportToUtf8(const std::string& cp437);

// The report with the time and date of its date line blanked out: two
// runs of the same tree give the same text, byte for byte.
std::string WithoutTime(std::string report);

}  // namespace glimmon::testing
