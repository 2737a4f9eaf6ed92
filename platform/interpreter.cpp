#include "platform/interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/cleanup.h"
#include "platform/errors.h"
#include "platform/step.h"

namespace glimmon {

std::string Interpreter::Path() {
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) return comspec;
  char self[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "glimmon-command";
  std::string dir(self, static_cast<size_t>(n));
  dir.erase(dir.rfind('/') + 1);
  return dir + "glimmon-command";
}

void Interpreter::Run(const std::string& command_line) {
  if (before_run_) before_run_();
  Step([&] {
    std::string path = Path();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string slash_c = "/C";
    char* argv[] = {path.data(), slash_c.data(), const_cast<char*>(command_line.c_str()), nullptr};
    pid_t pid;
    int err = SpawnChild(pid, path.c_str(), &actions, argv);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
      int number = (err == ENOENT || err == ENOTDIR) ? kFileNotFound : kPermissionDenied;
      Raise(number, "cannot start " + path + ": " + std::strerror(err));
    }
    int status;
    {
      // Only while the command runs: a recovery prompt after a failure
      // must see nothing but Enter and ESC.
      struct Waiting {
        const std::function<void(bool)>& hook;
        explicit Waiting(const std::function<void(bool)>& h) : hook(h) {
          if (hook) hook(true);
        }
        ~Waiting() {
          if (hook) hook(false);
        }
      } waiting(waiting_);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ChildReaped(pid);
    }
    // glibc reports a failed exec of the child as exit status 127.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && ::access(path.c_str(), X_OK) != 0)
      Raise(errno == ENOENT ? kFileNotFound : kPermissionDenied, "cannot start " + path);
  });
}

}  // namespace glimmon
