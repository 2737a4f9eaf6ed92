/*
 * Copies programs into one temporary folder with mode 0755 and builds the setpriv command line
 * that runs such a copy as uid 65534. DropToNobody() asks ReachableCopy(), whose first call
 * creates the folder; later calls reuse it and the copies made so far. Problems are reported as
 * test failures, and the caller still gets a path back.
 */
#include "tests/support/as_nobody.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

namespace glimmon::testing {
namespace {

namespace fs = std::filesystem;

// True when every folder on the way to `path` may be entered by others.
bool OthersMayEnter(const fs::path& path) {
  for (fs::path p = path; ; p = p.parent_path()) {
    struct stat st;
    // A folder with mode 0700 anywhere above the path ends the walk with false, as does a failing
    // stat().
    if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    if (p == p.root_path() || p.empty()) return true;
  }
}

class CopyFolder {
 public:
  CopyFolder() : owner_(::getpid()) {
    std::string pattern = (fs::temp_directory_path() / "glimmon-nobody-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      ADD_FAILURE() << "cannot make a folder for the programs' copies in " << fs::temp_directory_path();
      return;
    }
    // mkdtemp() has replaced the X's in place and made the folder with mode 0700, which would keep
    // uid 65534 out.
    path_ = pattern;
    ::chmod(path_.c_str(), 0755);
    if (!OthersMayEnter(path_))
      ADD_FAILURE() << "uid " << kNobody << " cannot enter " << path_
                    << ": point TMPDIR to a folder that others may enter";
    // glimmon finds its interpreter beside itself: both go in first.
    Copy(GLIMMON_BINARY);
    Copy(GLIMMON_COMMAND_BINARY);
  }
  ~CopyFolder() {
    // A forked child that exits normally must not take the copies away.
    std::error_code ec;
    if (!path_.empty() && ::getpid() == owner_) fs::remove_all(path_, ec);
  }

  std::string Copy(const std::string& program) {
    auto [at, fresh] = copies_.try_emplace(program);
    // A program is copied once per process; a failed copy is remembered too and not tried again.
    if (!fresh) return at->second;
    fs::path copy = path_ / fs::path(program).filename();
    std::error_code ec;
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) ADD_FAILURE() << "cannot copy " << program << " to " << copy << ": " << ec.message();
    ::chmod(copy.c_str(), 0755);
    return at->second = copy.string();
  }

 private:
  pid_t owner_;
  fs::path path_;
  std::map<std::string, std::string> copies_;
};

}  // namespace

std::string ReachableCopy(const std::string& program) {
  static CopyFolder folder;
  return folder.Copy(program);
}

void DropToNobody(std::string& program, std::vector<std::string>& args) {
  const std::string n = std::to_string(kNobody);
  // The old value of program is needed here, before the next statement overwrites it.
  args.insert(args.begin(), {"--reuid=" + n, "--regid=" + n, "--clear-groups", ReachableCopy(program)});
  program = "/usr/bin/setpriv";
}

}  // namespace glimmon::testing
