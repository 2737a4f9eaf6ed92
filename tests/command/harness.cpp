/*
 * Runs the glimmon-command binary without a terminal and gives its tests their folders, files and
 * a parser for what it prints. RunLine and the small makers of options lead to RunProgram, which
 * settles the environment and the user before the run. TempDir owns a test's folder and removes
 * it, also when directories in it were made unreadable. ParseListing takes its lines from Lines,
 * so reading a listing also checks its line ends.
 */
#include "tests/command/harness.h"

#include "dirlisting/layout.h"
#include "dirlisting/reader.h"
#include "tests/support/as_nobody.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace glimmon::command::testing {
namespace {

// Takes a whole "NAME=value" entry. A prefix without "=" drops a family of variables, such as
// LC_ALL and LC_TIME; "LANG=" drops that one name and leaves LANGUAGE alone.
bool Dropped(const std::string& var) {
  static const char* const kPrefixes[] = {"GLIMMON_DRIVE_", "GLIMMON_COMMAND_", "LC_", "LANG=", "TZ="};
  for (const char* p : kPrefixes)
    if (var.rfind(p, 0) == 0) return true;
  return false;
}

// Strips blanks only, not tabs or line ends; a string of nothing but blanks becomes empty.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

Outcome RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
  ::glimmon::testing::PipeOptions pipe;
  for (char** e = environ; *e; ++e)
    if (Dropped(*e)) pipe.unset.emplace_back(std::string(*e).substr(0, std::string(*e).find('=')));
  // Fixed locale and time zone, so that output does not depend on the machine the tests run on.
  pipe.env = {{"LC_ALL", "C"}, {"TZ", "UTC0"}};
  for (const auto& [name, value] : options.env) {
    // A later setting replaces an earlier one of the same name, so a test can override LC_ALL or
    // TZ and no name is set twice.
    std::erase_if(pipe.env, [&](const auto& set) { return set.first == name; });
    pipe.env.emplace_back(name, value);
  }
  pipe.cwd = options.cwd;
  pipe.stdout_path = options.stdout_file;
  pipe.stdout_flags = options.stdout_flags;
  pipe.fd_limit = options.fd_limit;
  std::string program = GLIMMON_COMMAND_BINARY;
  std::vector<std::string> argv = args;
  // Only root can change to another user. For anyone else the run keeps the current user, and
  // process_limit has no effect.
  if (options.as_nobody && geteuid() == 0) {
    ::glimmon::testing::DropToNobody(program, argv);
    // Lowered once the user is nobody: set before the change of user, the
    // limit would also count that user's other processes, and the program
    // might not even start.
    if (options.process_limit > 0)
      argv.insert(argv.begin() + 3, {"/usr/bin/prlimit", "--nproc=" + std::to_string(options.process_limit), "--"});
  }
  Outcome run = ::glimmon::testing::RunWithoutTerminal(program, argv, pipe);
  if (run.status == -1) ADD_FAILURE() << "glimmon-command did not finish within a minute";
  return run;
}

RunOptions WithEnv(const std::string& name, const std::string& value) {
  RunOptions o;
  o.env.emplace_back(name, value);
  return o;
}

RunOptions In(const std::string& cwd) {
  RunOptions o;
  o.cwd = cwd;
  return o;
}

RunOptions AsNobody() {
  RunOptions o;
  o.as_nobody = true;
  return o;
}

Outcome RunLine(const std::string& line, const std::string& drive_x, RunOptions options) {
  // Appended last, so drive_x wins over a GLIMMON_DRIVE_X already in the options; they are a copy,
  // and the caller's stay as they were.
  options.env.emplace_back("GLIMMON_DRIVE_X", drive_x);
  return RunProgram({"/C", line}, options);
}

TempDir::TempDir(const std::string& base) {
  const char* env = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset: the order is base, then TMPDIR, then /tmp.
  std::string folder = !base.empty() ? base : env && *env ? env : "/tmp";
  std::string tmpl = folder + "/glimmon-command-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's in tmpl, which is why path_ is taken from it
  // afterwards.
  if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
  path_ = tmpl;
  chmod(path_.c_str(), 0755);  // a test may run the program as nobody
}

TempDir::~TempDir() {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Removing an entry needs write and search permission on its directory. Links are left out
    // because chmod would act on their target, perhaps outside this folder.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
  }
  // Directories made unreadable are not visited above; open them up level by level.
  for (int round = 0; round < 8; ++round) {
    // Usually the first round succeeds and returns; after a failure the modes are opened again
    // before the next try.
    std::filesystem::remove_all(path_, ec);
    if (!ec) return;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      chmod(it->path().c_str(), 0755);
    chmod(path_.c_str(), 0755);
  }
}

int64_t Utc(const std::string& when) {
  struct tm tm = {};
  if (!strptime(when.c_str(), "%Y-%m-%d %H:%M", &tm)) ADD_FAILURE() << "bad time " << when;
  // timegm reads the fields as UTC whatever the test's own time zone: "1970-01-02 00:00" gives
  // 86400.
  return static_cast<int64_t>(timegm(&tm));
}

void MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0) ADD_FAILURE() << "mkdir " << path << ": " << std::strerror(errno);
}

void MakeFile(const std::string& path, uint64_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The size is set without writing data, so a test can have a very large file cheaply; it reads
  // as zero bytes.
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
    ADD_FAILURE() << "file " << path << ": " << std::strerror(errno);
  if (fd >= 0) close(fd);
}

void MakeSymlink(const std::string& target, const std::string& path) {
  if (symlink(target.c_str(), path.c_str()) != 0) ADD_FAILURE() << "symlink " << path;
}

void MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << path;
}

void SetTime(const std::string& path, int64_t t) {
  timespec ts[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
  // Sets access and modification time alike, and for a symbolic link the link's own times, not its
  // target's.
  if (utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0)
    ADD_FAILURE() << "utimensat " << path << ": " << std::strerror(errno);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // A file that cannot be opened reads as an empty string, without a test failure.
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // The last line needs its CR LF too: "a\r\nb" fails the test and yields just "a", while
    // "a\r\n\r\n" yields "a" and an empty line.
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end in CR LF: ..." << text.substr(start, 80);
      break;
    }
    std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray CR or LF in: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// Reads the listing with the main program's own classifier of its lines.
Parsed ParseListing(const std::string& text) {
  using namespace glimmon::dirlisting;
  auto bytes_of = [](std::string_view summary) { return Trim(std::string(SummaryBytes(summary))); };
  auto files_of = [](const std::string& summary) {
    // Cut to the count's column so that digits further right cannot join the number; strtoull
    // skips the blanks before it.
    return std::strtoull(summary.substr(0, kSummaryFilesWidth).c_str(), nullptr, 10);
  };
  Parsed p;
  std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    Kind kind = KindOf(l);
    if (kind == Kind::kVolume) p.volume = l;
    if (kind == Kind::kSerial) p.serial = l;
    if (kind == Kind::kHeader) {
      p.dirs.push_back({});
      // Keeps the text after the mark and the one character that follows it.
      p.dirs.back().header = l.substr(l.find(kHeaderMark) + kHeaderMark.size() + 1);
    }
    if (kind != Kind::kOther) continue;
    if (!p.dirs.empty() && IsFileEntry(l)) ++p.dirs.back().files;
    // A directory entry has both the colon of its time in the fixed column and the directory mark;
    // the size test keeps short lines from being read past their end.
    if (!p.dirs.empty() && l.size() > kTimeColonAt && l[kTimeColonAt] == ':' && l.find(kDirMark) != std::string::npos)
      ++p.dirs.back().dirs;
    if (IsSummary(l) && !p.dirs.empty()) {
      p.dirs.back().bytes = bytes_of(l);
      p.dirs.back().summary_files = files_of(l);
    }
    if (IsGrandTotal(l) && i + 1 < lines.size()) {
      // The totals stand on the line after the heading. Advancing i here takes that line out of
      // the loop, so it cannot overwrite the last directory's own summary.
      const std::string& t = lines[++i];
      p.total_bytes = bytes_of(t);
      p.total_files = files_of(t);
    }
    if (IsFreeLine(l)) p.has_free_line = true;
  }
  return p;
}

}  // namespace glimmon::command::testing
