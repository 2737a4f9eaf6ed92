#include "command/redirection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "codepage/ascii.h"
#include "command/drives.h"

namespace glimmon::command {
namespace {

// Why a name that exists and is not a regular file is refused.
int RefusalOf(mode_t mode) {
  if (S_ISLNK(mode)) return ELOOP;
  if (S_ISDIR(mode)) return EISDIR;
  return ENXIO;  // FIFO, device, socket
}

Fd Refuse(int error) {
  errno = error;
  return Fd();
}

// O_EXCL never opens what is there; a regular file found there is removed
// and the creation tried again (another process may be racing us).
Fd CreateFresh(const std::string& path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    Fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.IsOpen() || errno != EEXIST) return fd;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return Fd();
    }
    if (!S_ISREG(st.st_mode)) return Refuse(RefusalOf(st.st_mode));
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return Fd();
  }
  return Refuse(EEXIST);
}

Fd OpenForAppend(const std::string& path) {
  struct stat st;
  // Looked at first so that a device is not even opened; the check after
  // the opening closes the gap between the two.
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Refuse(RefusalOf(st.st_mode));
  Fd fd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.IsOpen()) return fd;
  if (fstat(fd.Get(), &st) != 0) return Fd();
  if (!S_ISREG(st.st_mode)) return Refuse(RefusalOf(st.st_mode));
  int flags = fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return Fd();
  return fd;
}

}  // namespace

bool TakeRedirections(std::string& line, std::vector<Redirection>& found) {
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

std::string LinuxPath(const std::string& name) {
  std::string path = name;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    DriveMap drives = SystemDrives();
    const auto& root = drives[AsciiUpper(path[0]) - 'A'];
    if (!root) return {};
    path = *root + "/" + path.substr(2);
  }
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

Fd OpenRedirection(const std::string& path, bool append) {
  return append ? OpenForAppend(path) : CreateFresh(path);
}

}  // namespace glimmon::command
