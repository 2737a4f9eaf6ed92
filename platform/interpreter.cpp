#include "platform/interpreter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "fd/fd.h"
#include "platform/cleanup.h"
#include "platform/errors.h"
#include "platform/step.h"

namespace glimmon {
namespace {

using Clock = std::chrono::steady_clock;

// A stderr line longer than this is cut; only its start is ever looked at.
constexpr size_t kLongestErrorLine = 4096;

// The command's stderr, split into lines as it arrives.
class ErrorLines {
 public:
  explicit ErrorLines(CommandWatch* watch) : watch_(watch) {}
  // Reads what is there; false once the pipe is closed.
  bool Drain(int fd) {
    char chunk[4096];
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      if (n == 0) return false;
      for (ssize_t i = 0; i < n; ++i) Put(chunk[i]);
    }
  }
  void Finish() {
    if (!line_.empty() || cut_) Emit();
  }
  // The last line the command wrote: its own words for why it stopped.
  const std::string& Last() const { return last_; }

 private:
  void Put(char c) {
    if (c == '\n') {
      Emit();
    } else if (line_.size() < kLongestErrorLine) {
      line_ += c;
    } else {
      cut_ = true;
    }
  }
  void Emit() {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (watch_) watch_->ErrorLine(line_);
    last_.swap(line_);
    line_.clear();
    cut_ = false;
  }

  CommandWatch* watch_;
  std::string line_, last_;
  bool cut_ = false;
};

// Waits for the child, reading its stderr and calling the watch whenever
// its news descriptor is readable and at least every kWatchIntervalMs. A
// pidfd tells the end at once where the kernel has one; otherwise the end
// is looked for at every wake-up.
int WaitFor(pid_t pid, Fd& errors, CommandWatch* watch, std::string& last_line) {
  Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  ErrorLines lines(watch);
  bool pipe_open = errors.IsOpen();
  auto next = Clock::now() + std::chrono::milliseconds(kWatchIntervalMs);
  int status = 0;
  for (;;) {
    pid_t done;
    while ((done = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == pid || done < 0) break;
    pollfd fds[3];
    nfds_t n = 0;
    if (pipe_open) fds[n++] = {errors.Get(), POLLIN, 0};
    if (pidfd.IsOpen()) fds[n++] = {pidfd.Get(), POLLIN, 0};
    const int news = watch ? watch->NewsFd() : -1;
    const nfds_t news_at = n;
    if (news >= 0) fds[n++] = {news, POLLIN, 0};
    int timeout = -1;
    if (watch || !pidfd.IsOpen()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      timeout = static_cast<int>(std::max<long long>(0, std::min<long long>(left, kWatchIntervalMs)));
    }
    int ready = ::poll(fds, n, timeout);
    if (ready < 0 && errno != EINTR) timeout = kWatchIntervalMs;
    if (pipe_open) pipe_open = lines.Drain(errors.Get());
    const bool has_news = ready > 0 && news >= 0 && (fds[news_at].revents & POLLIN);
    if (watch && (has_news || Clock::now() >= next)) {
      watch->Running(false);
      next = Clock::now() + std::chrono::milliseconds(kWatchIntervalMs);
    }
  }
  // What the command wrote last, also when something it started keeps the
  // pipe open: only what is there now is read.
  if (pipe_open) lines.Drain(errors.Get());
  lines.Finish();
  last_line = lines.Last();
  return status;
}

// glimmon-command's exit statuses for redirected output, and death by a signal.
void CheckOutcome(int status, const std::string& path, std::string last_line) {
  if (WIFSIGNALED(status))
    Raise(kDeviceIoError, path + " was ended by signal " + std::to_string(WTERMSIG(status)));
  if (!WIFEXITED(status)) return;
  switch (WEXITSTATUS(status)) {
    case 3:
      Raise(kPathFileAccessError, path + " could not create its output");
    case 4:
      Raise(kDiskFull, path + ": no room for its output: the device is full or a size limit reached");
    case 5:
      Raise(kDeviceIoError, path + " could not write its output");
    case 6:
      // The limit of open files was too low for the listing; the command's
      // line names it.
      if (last_line.empty()) last_line = path + " could not open the files it needs";
      last_line[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(last_line[0])));
      Raise(kTooManyFiles, last_line);
    case 7:
      Raise(kOutOfMemory, path + " ran out of memory");
    default:
      return;
  }
}

}  // namespace

std::string Interpreter::Path() {
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) return comspec;
  char self[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "glimmon-command";
  std::string dir(self, static_cast<size_t>(n));
  dir.erase(dir.rfind('/') + 1);
  return dir + "glimmon-command";
}

namespace {

// A run's own watch, with every stderr line also handed to the listener.
class ListenedWatch : public CommandWatch {
 public:
  ListenedWatch(CommandWatch* watch, const std::function<void(std::string_view)>& listener)
      : watch_(watch), listener_(listener) {}
  void Started() override {
    if (watch_) watch_->Started();
  }
  void Running(bool ended) override {
    if (watch_) watch_->Running(ended);
  }
  int NewsFd() override { return watch_ ? watch_->NewsFd() : -1; }
  void ErrorLine(std::string_view line) override {
    listener_(line);
    if (watch_) watch_->ErrorLine(line);
  }

 private:
  CommandWatch* watch_;
  const std::function<void(std::string_view)>& listener_;
};

}  // namespace

void Interpreter::RunOnce(const std::string& command_line, CommandWatch* own_watch) {
  ListenedWatch listened(own_watch, listener_);
  CommandWatch* watch = listener_ ? &listened : own_watch;
  std::string path = Path();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    int e = errno;
    Raise(ErrorFromErrno(e), "cannot start " + path + ": " + ReasonText(e));
  }
  Fd errors(ends[0]), errors_end(ends[1]);
  // Read without waiting, beside the wait for the child's end.
  const int flags = ::fcntl(errors.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(errors.Get(), F_SETFL, flags | O_NONBLOCK) != 0) RaiseErrno("pipe for " + path);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors_end.Get(), 2);
  // Only these three: whatever else this process was handed must not
  // count against the interpreter's limit of open files.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string slash_c = "/C";
  char* argv[] = {path.data(), slash_c.data(), const_cast<char*>(command_line.c_str()), nullptr};
  pid_t pid;
  if (watch) watch->Started();
  int err = SpawnChild(pid, path.c_str(), &actions, argv);
  posix_spawn_file_actions_destroy(&actions);
  errors_end.Reset();  // the child's copy alone keeps the pipe open
  if (err != 0) {
    int number = (err == ENOENT || err == ENOTDIR) ? kFileNotFound : kPermissionDenied;
    Raise(number, "cannot start " + path + ": " + ReasonText(err));
  }
  int status;
  std::string last_line;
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
    status = WaitFor(pid, errors, watch, last_line);
    ChildReaped(pid);
  }
  if (watch) watch->Running(true);
  // glibc reports a failed exec of the child as exit status 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && ::access(path.c_str(), X_OK) != 0)
    Raise(errno == ENOENT ? kFileNotFound : kPermissionDenied, "cannot start " + path);
  CheckOutcome(status, path, std::move(last_line));
}

bool Interpreter::Run(const std::string& command_line, CommandWatch* watch) {
  if (before_run_) before_run_();
  return Step([&] { RunOnce(command_line, watch); });
}

bool Interpreter::RunInto(const std::string& command, const std::string& output, CommandWatch* watch) {
  if (before_run_) before_run_();
  bool ran = Step([&] {
    // An interpreter that cannot start runs nothing, so nothing is removed.
    std::string path = Path();
    if (::access(path.c_str(), X_OK) != 0) {
      int e = errno;
      Raise(e == ENOENT || e == ENOTDIR ? kFileNotFound : kPermissionDenied,
            "cannot start " + path + ": " + ReasonText(e));
    }
    // unlink removes a link itself, never what it names.
    if (::unlink(output.c_str()) != 0 && errno != ENOENT) {
      int e = errno;
      Raise(kPathFileAccessError, "cannot remove " + output + ": " + ReasonText(e));
    }
    RunOnce(command + " > " + output, watch);
    struct stat st;
    // No file at all: the command wrote nothing, which the watch judges.
    if (::lstat(output.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()))
      Raise(kPathFileAccessError, output + " is not a file this run's command wrote");
    if (watch) watch->Verify();
  });
  // A run that failed and was passed over leaves no output, never what
  // stood under the name before or what the command left half-done.
  if (!ran) ::unlink(output.c_str());
  return ran;
}

}  // namespace glimmon
