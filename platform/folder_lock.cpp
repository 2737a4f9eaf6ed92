#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "fd/fd.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/step.h"

namespace glimmon {
namespace {

// Never closed: the lock must outlast every clean-up on the way out, and
// only the end of the process releases it. O_CLOEXEC keeps it from the
// children, so a spooler left printing never holds the folder.
int g_held = -1;

}  // namespace

void HoldCurrentFolder() {
  Step([] {
    if (g_held >= 0) return;  // a run works in one folder
    Fd folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
      int e = errno;
      Raise(kPathFileAccessError, "cannot open the current folder to hold it: " + std::string(std::strerror(e)));
    }
    int result;
    while ((result = ::flock(folder.Get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
      int e = errno;
      if (e == EWOULDBLOCK) Raise(kPermissionDenied, "the current folder is held by another run");
      Raise(kPathFileAccessError, "cannot hold the current folder: " + std::string(std::strerror(e)));
    }
    g_held = folder.Release();
  });
}

std::string CurrentFolderName() {
  const std::string text = CurrentFolderText();
  std::string_view path = text;
  std::string out;
  for (size_t at = 0; at < path.size();) {
    Utf8Char c = DecodeUtf8(path.substr(at));
    at += c.length;
    std::optional<uint8_t> byte;
    if (c.status == Utf8Char::kValid && c.code_point >= 0x20 && c.code_point != 0x7F)
      byte = UnicodeToCp437(c.code_point);
    out.push_back(byte && *byte >= 0x20 ? static_cast<char>(*byte) : '?');
  }
  return out;
}

}  // namespace glimmon
