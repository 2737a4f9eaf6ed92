#include "batch/scratch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "model/glimmon.h"
#include "platform/cleanup.h"
#include "platform/errors.h"

namespace glimmon::batch {
namespace {

// What a signal handler removes (the files the stages make there, then the
// folder): the paths are built before the handler is set, so the handler
// only calls unlink and rmdir (async-signal-safe).
char g_files[2][4096];
char g_folder[4096];
// SIGPIPE too: a reader of standard output that goes away ends the run,
// as it ends any filter, and the private folder goes with it.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
struct sigaction g_previous[std::size(kSignals)];

void RemoveNow() {
  for (const char* file : g_files)
    if (*file) ::unlink(file);
  if (*g_folder) ::rmdir(g_folder);
}

void OnSignal(int sig) {
  CleanUp();  // the running command first, so that nothing writes on
  RemoveNow();
  // End as the signal would have ended the run: the caller sees 128+sig.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

bool Copy(char* to, const std::string& from) {
  if (from.size() >= sizeof g_folder) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

}  // namespace

bool ScratchFolder::Enter(std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/glimmon-XXXXXX";
  home_.Reset(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!home_.IsOpen()) {
    error = std::string("cannot open the current folder: ") + ReasonText(errno);
    return false;
  }
  if (!::mkdtemp(pattern.data())) {
    error = "cannot make a private folder in " + pattern.substr(0, pattern.rfind('/')) + ": " +
            ReasonText(errno);
    return false;
  }
  path_ = pattern;
  if (!Copy(g_folder, path_) || !Copy(g_files[0], PathOf(kWorkFile)) || !Copy(g_files[1], PathOf(kReportFile))) {
    ::rmdir(path_.c_str());
    path_.clear();
    error = "the private folder's name is too long: " + pattern;
    return false;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
  if (::chdir(path_.c_str()) != 0) {
    error = "cannot enter " + path_ + ": " + ReasonText(errno);
    Remove();
    return false;
  }
  inside_ = true;
  return true;
}

bool ScratchFolder::Leave(std::string& error) {
  if (!inside_) return true;
  if (::fchdir(home_.Get()) != 0) {
    error = std::string("cannot go back to the current folder: ") + ReasonText(errno);
    return false;
  }
  inside_ = false;
  return true;
}

void ScratchFolder::Remove() {
  if (path_.empty()) return;
  // All that is in it, a writer's temporary file too: the folder is this
  // run's own, and remove_all removes a link itself, never what it names.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  RemoveNow();
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_folder[0] = g_files[0][0] = g_files[1][0] = '\0';
  path_.clear();
}

ScratchFolder::~ScratchFolder() {
  std::string ignored;
  Leave(ignored);
  Remove();
}

}  // namespace glimmon::batch
