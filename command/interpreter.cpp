/*
 * Runs the one command line that follows /C. InterpreterMain prepares the process and joins the
 * arguments; RunCommandLine takes the redirections out, opens their targets and hands the rest of
 * the line to DIR or VER by its first word. The command writes to the descriptor it is given,
 * either the last target or the caller's, while messages go through WriteError. The status travels
 * back up: 2 for wrong usage, 1 for a failure met here, otherwise the command's own.
 */
#include "command/interpreter.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "command/listing_names.h"
#include "codepage/ascii.h"
#include "command/dir_command.h"
#include "command/drives.h"
#include "command/layout.h"
#include "command/output.h"
#include "fd/fd.h"

namespace glimmon::command {
namespace {

struct Redirection {
  std::string file;
  bool append = false;
};

// Takes every "> FILE" and ">> FILE" out of the line (outside double quotes).
bool TakeRedirections(std::string& line, std::vector<Redirection>& found) {
  // The line is replaced only on success; a ">" without a file name returns false and leaves it as
  // it was. "DIR>out.txt /W" becomes "DIR  /W" with out.txt in `found`. Quotes stay in the line
  // but are dropped from file names.
  std::string rest;
  bool quoted = false;
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    if (c == '"') quoted = !quoted;
    if (c != '>' || quoted) {
      rest.push_back(c);
      ++i;
      continue;
    }
    Redirection r;
    r.append = i + 1 < line.size() && line[i + 1] == '>';
    i += r.append ? 2 : 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool q = false;
    // Inside quotes blanks and ">" belong to the name, and an unclosed quote runs to the end of
    // the line.
    while (i < line.size() && (q || (line[i] != ' ' && line[i] != '\t' && line[i] != '>'))) {
      if (line[i] == '"')
        q = !q;
      else
        r.file.push_back(line[i]);
      ++i;
    }
    if (r.file.empty()) return false;
    found.push_back(r);
    rest.push_back(' ');
  }
  line = rest;
  return true;
}

// A DOS file name to a Linux path: drive letters map as for DIR, and the
// backslash separates directories.
std::string LinuxPath(const std::string& name) {
  std::string path = name;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    DriveMap drives = SystemDrives();
    const auto& root = drives[AsciiUpper(path[0]) - 'A'];
    // An empty path stands for an unmapped drive, and RunCommandLine reports it as a file creation
    // error.
    if (!root) return {};
    // What follows the colon is taken from the drive's root: with D at /data, "D:\logs\a.txt" ends
    // as "/data//logs/a.txt", where the doubled slash does no harm.
    path = *root + "/" + path.substr(2);
  }
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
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
  if (error == 0) return 0;
  char reason[128];
  // The returned pointer is used because this form of strerror_r may leave `reason` untouched.
  WriteError(std::string("Write failure: ") + strerror_r(error, reason, sizeof reason));
  return 1;
}

int RunCommandLine(std::string_view command_line, int out_fd) {
  std::string line(command_line);
  std::vector<Redirection> redirections;
  if (!TakeRedirections(line, redirections)) {
    WriteError("Syntax error");
    return 1;
  }
  // As COMMAND.COM: every target is created (or emptied) before the
  // command runs; the last one receives the output.
  int target = -1;
  // For "> a >> b", a is emptied and b receives the output. A failure stops before the command
  // runs, but targets opened earlier remain created or emptied.
  for (const Redirection& r : redirections) {
    if (target >= 0) close(target);
    std::string path = LinuxPath(r.file);
    target = path.empty() ? -1
                          : open(path.c_str(),
                                 O_WRONLY | O_CREAT | O_CLOEXEC | (r.append ? O_APPEND : O_TRUNC),
                                 0666);
    if (target < 0) {
      WriteError("File creation error - " + ToCp437(r.file));
      return 1;
    }
  }
  const int fd = target >= 0 ? target : out_fd;

  size_t begin = line.find_first_not_of(" \t@");
  int status = 0;
  // A line holding nothing but redirections still creates its files and returns 0.
  if (begin != std::string::npos) {
    size_t end = begin;
    while (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end]))) ++end;
    // A word ends at the first character that is no letter or digit, so "DIR/W" gives DIR with
    // "/W" as arguments. One that starts with such a character runs to the next blank.
    if (end == begin) end = line.find_first_of(" \t", begin);
    std::string word = AsciiUpper(line.substr(begin, end - begin));
    // `end` may be npos here, and substr would throw on it without the min.
    std::string_view args = std::string_view(line).substr(std::min(end, line.size()));
    if (word == "DIR")
      status = RunDir(args, fd);
    else if (word == "VER")
      status = RunVer(args, fd);
    else {
      WriteError("Bad command or file name");
      status = 1;
    }
  }
  if (target >= 0) close(target);
  return status;
}

int InterpreterMain(int argc, char** argv) {
  std::setlocale(LC_COLLATE, "");
  // localtime_r need not read TZ by itself, so the zone is set before any file time is converted.
  tzset();
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is reported as a write failure
  // Each directory being listed holds a descriptor while its subdirectories
  // wait; allow as many as the system lets us.
  struct rlimit limit;
  // Raises the soft limit to the hard one; if that fails, the command runs with the limit it has.
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (argc < 2 || (std::string_view(argv[1]) != "/C" && std::string_view(argv[1]) != "/c")) {
    WriteError("Usage: glimmon-command /C \"command line\"");
    return 2;
  }
  std::string line;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) line.push_back(' ');
    line.append(argv[i]);
  }
  return RunCommandLine(line, 1);
}

}  // namespace glimmon::command
