#include "command/command_line.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "codepage/ascii.h"
#include "command/dir_command.h"
#include "command/listing_lines.h"
#include "command/listing_names.h"
#include "command/output.h"
#include "command/redirection.h"
#include "command/status.h"
#include "fd/fd.h"

namespace glimmon::command {
namespace {

constexpr std::string_view kUsage = "Usage: glimmon-command /C \"command line\"\n";

constexpr std::string_view kHelp =
    "Runs one DOS-style command line and exits with its status.\n"
    "\n"
    "Commands:\n"
    "  DIR [drive:][path][pattern] [/S] [/B] [/W] [/L] [/P] [/A[:attributes]] [/O[:order]]\n"
    "  VER\n"
    "Output redirection: \"> FILE\" replaces a regular file, \">> FILE\" appends to one;\n"
    "a symbolic link, FIFO, device or directory of that name is refused.\n"
    "\n"
    "Drive C: is the root file system, D: onwards the other mounted disks;\n"
    "GLIMMON_DRIVE_<L>=<directory> maps drive L to a directory (empty: unmapped).\n"
    "GLIMMON_COMMAND_THREADS=<n> lists with at most n threads.\n"
    "\n"
    "Exit status: 0 done; 1 the command failed; 2 usage error; 3 the output could\n"
    "not be created; 4 no room for the output (a full device, a quota or the\n"
    "file-size limit); 5 the output could not be written; 6 the limit of open\n"
    "files is too low to list the drive; 7 out of memory.\n"
    "\n"
    "Options:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// Creates or empties every target, as COMMAND.COM does before the command
// runs; the last one receives the output. Closed when there is none, or
// when one could not be opened: then `status` says why.
Fd OpenTargets(const std::vector<Redirection>& redirections, int& status) {
  Fd target;
  for (const Redirection& r : redirections) {
    target.Reset();
    std::string path = LinuxPath(r.file);
    if (path.empty())
      errno = ENOENT;  // a drive that is not mapped
    else
      target = OpenRedirection(path, r.append);
    if (!target.IsOpen()) {
      int error = errno;
      WriteError("File creation error - " + PathToCp437(r.file));
      status = NoRoom(error) ? status::kDeviceFull : status::kCannotCreate;
      return Fd();
    }
  }
  return target;
}

}  // namespace

int RunVer(std::string_view arguments, int out_fd) {
  (void)arguments;  // "/R" and the like change nothing here
  std::string text(kEol);
  text.append("GLIMMON Command Interpreter Version ");
  text.append(kDosVersion);
  struct utsname u;
  if (uname(&u) == 0) {
    text.append(" (Linux ");
    text.append(ToCp437(u.release));
    text.append(")");
  }
  text.append(kEol);
  text.append(kEol);
  int error = WriteAll(out_fd, text);
  return error == 0 ? status::kOk : WriteFailure(error);
}

int RunCommandLine(std::string_view command_line, int out_fd) {
  std::string line(command_line);
  std::vector<Redirection> redirections;
  if (!TakeRedirections(line, redirections)) {
    WriteError("Syntax error");
    return status::kFailed;
  }
  int status = status::kOk;
  Fd target = OpenTargets(redirections, status);
  if (status != status::kOk) return status;
  // The output takes the place of standard output, as a shell's
  // redirection does: one descriptor more for a listing under a low limit.
  if (target.IsOpen() && target.Get() != out_fd && dup2(target.Get(), out_fd) == out_fd) {
    target.Reset();
    target = Fd(out_fd);
  }
  const int fd = target.IsOpen() ? target.Get() : out_fd;

  size_t begin = line.find_first_not_of(" \t@");
  if (begin != std::string::npos) {
    size_t end = begin;
    while (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end]))) ++end;
    if (end == begin) end = line.find_first_of(" \t", begin);
    std::string word = AsciiUpper(line.substr(begin, end - begin));
    std::string_view args = std::string_view(line).substr(std::min(end, line.size()));
    if (word == "DIR")
      status = RunDir(args, fd);
    else if (word == "VER")
      status = RunVer(args, fd);
    else {
      WriteError("Bad command or file name");
      status = status::kFailed;
    }
  }
  // Some file systems report a failed write only when the file is closed.
  if (target.IsOpen() && close(target.Release()) != 0 && status == status::kOk)
    status = WriteFailure(errno);
  return status;
}

int InterpreterMain(int argc, char** argv) {
  // Blocks are made by the workers and freed by the writer: with an arena
  // per thread, each kept the room of the widest blocks it ever made (26 MB
  // on a whole root file system instead of 16). Large blocks go back to the
  // system at once.
  mallopt(M_ARENA_MAX, 4);
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
  std::setlocale(LC_COLLATE, "");
  tzset();
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is reported as a write failure
  std::signal(SIGXFSZ, SIG_IGN);  // and so is the file-size limit, with its own status
  // Each directory being listed holds a descriptor while its subdirectories
  // wait; allow as many as the system lets us.
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  std::string_view first = argc >= 2 ? argv[1] : "";
  if (first == "--help") {
    WriteAll(1, std::string(kUsage) + std::string(kHelp));
    return status::kOk;
  }
  if (first == "--version") {
    WriteAll(1, "glimmon-command " GLIMMON_VERSION "\n");
    return status::kOk;
  }
  if (first != "/C" && first != "/c") {
    WriteAll(2, std::string(kUsage) + "Try 'glimmon-command --help' for more.\n");
    return status::kUsage;
  }
  std::string line;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) line.push_back(' ');
    line.append(argv[i]);
  }
  try {
    return RunCommandLine(line, 1);
  } catch (const std::bad_alloc&) {
    // What was written stays, without its totals.
    WriteError("Insufficient memory");
    return status::kNoMemory;
  }
}

}  // namespace glimmon::command
