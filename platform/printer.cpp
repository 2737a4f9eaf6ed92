#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fd/fd.h"
#include "platform/cleanup.h"
#include "platform/errors.h"
#include "platform/step.h"

namespace glimmon {
namespace {

[[noreturn]] void RaisePrinter(int err, const std::string& what) {
  int number = kDeviceFault;
  if (err == ENOSPC) number = kOutOfPaper;  // as the Linux printer driver says it
  else if (err == ETIMEDOUT || err == EAGAIN || err == EBUSY || err == ENXIO) number = kDeviceTimeout;
  Raise(number, what + ": " + ReasonText(err));
}

// Writes all of `bytes` to a non-blocking descriptor, waiting `patience`
// at most for a device that does not take them.
void WriteAll(int fd, std::string_view bytes, const std::string& name,
              std::chrono::milliseconds patience) {
  // A FIFO or spooler whose reader has gone must give EPIPE (a printer
  // problem the user can put right), not kill the program with SIGPIPE.
  static const bool sigpipe_ignored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)sigpipe_ignored;
  auto deadline = std::chrono::steady_clock::now() + patience;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      // A device that takes bytes is answering, however slowly.
      done += static_cast<size_t>(n);
      deadline = std::chrono::steady_clock::now() + patience;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) RaisePrinter(errno, "write " + name);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) RaisePrinter(ETIMEDOUT, "write " + name);
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
}

class PathPort : public PrinterPort {
 public:
  PathPort(std::string path, bool create) : path_(std::move(path)), create_(create) {}
  void Send(std::string_view bytes) override {
    if (!fd_.IsOpen()) {
      // Non-blocking, so a FIFO without a reader or a dead device answers
      // at once instead of holding the program.
      int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | (create_ ? O_CREAT : 0);
      Fd opened(::open(path_.c_str(), flags, 0666));
      if (!opened.IsOpen()) RaisePrinter(errno, "open " + path_);
      struct stat bound, forbidden;
      if (!never_into_.empty() && ::fstat(opened.Get(), &bound) == 0 &&
          ::stat(never_into_.c_str(), &forbidden) == 0 && bound.st_dev == forbidden.st_dev &&
          bound.st_ino == forbidden.st_ino)
        Raise(kDeviceFault, "the printer " + path_ + " is " + never_into_ + " itself");
      fd_ = std::move(opened);
    }
    try {
      WriteAll(fd_.Get(), bytes, path_, patience_);
    } catch (...) {
      fd_.Reset();  // the retry opens the port afresh
      throw;
    }
  }
  void EndJob() override { fd_.Reset(); }

 private:
  std::string path_;
  bool create_;
  Fd fd_;
};

// "|command": each printout goes to the standard input of one run of the
// command (the user's own spooler line, run by the shell). The bytes are
// streamed as they are printed, so ESC and the few-seconds rule work as
// on a device, and kept until the job has been taken: a spooler that
// stalls or refuses the job (exits with a failure) is a printer fault, it
// is stopped so that it prints nothing of it, and the retry hands the
// whole printout to a fresh run.
class CommandPort : public PrinterPort {
 public:
  explicit CommandPort(std::string command) : command_(std::move(command)) {}
  // A job not yet taken is not printed in part; a spooler still printing
  // one it took is stopped with the program's end (cleanup.h).
  ~CommandPort() override {
    if (fd_.IsOpen()) Stop();
    Reap();
  }

  void Send(std::string_view bytes) override {
    Reap();
    if (!fd_.IsOpen()) {
      Start();
      Feed(job_);  // a fresh run gets what the failed one had taken
    }
    Feed(bytes);
    job_.append(bytes);
  }

  void EndJob() override {
    Reap();
    if (!fd_.IsOpen()) {
      if (job_.empty()) return;
      Start();
      Feed(job_);
    }
    fd_.Reset();
    // A spooler takes the job and ends at once; one still running after a
    // few seconds is printing it itself, and is reaped later.
    auto deadline = std::chrono::steady_clock::now() + patience_;
    int status = 0;
    // Its end is waited for as such (a pidfd becomes readable when the
    // process ends); without pidfds, in short steps.
    Fd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    for (;;) {
      pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) ChildReaped(pid_);
      if (done == pid_ || (done < 0 && errno != EINTR)) break;
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        running_.push_back(pid_);
        pid_ = -1;
        job_.clear();
        return;
      }
      pollfd p{ended.Get(), POLLIN, 0};
      if (ended.IsOpen()) ::poll(&p, 1, static_cast<int>(left.count()));
      else ::poll(nullptr, 0, static_cast<int>(std::min<long>(10, left.count())));
    }
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Raise(kDeviceFault, "the spooler '" + command_ + "' did not take the printout");
    job_.clear();
  }

 private:
  void Start() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) RaisePrinter(errno, "pipe");
    Fd read_end(fds[0]), write_end(fds[1]);
    // Only the end this program writes waits for nobody; the spooler reads
    // its standard input as usual.
    const int flags = ::fcntl(write_end.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(write_end.Get(), F_SETFL, flags | O_NONBLOCK) != 0) RaisePrinter(errno, "pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, read_end.Get(), 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/bin/sh", "-c", command_.c_str(), nullptr};
    // A group of its own, so that stopping it stops its whole pipeline.
    int err = SpawnChild(pid_, "/bin/sh", &actions, const_cast<char**>(argv));
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
      pid_ = -1;
      RaisePrinter(err, "start " + command_);
    }
    fd_ = std::move(write_end);
  }

  void Feed(std::string_view bytes) {
    try {
      WriteAll(fd_.Get(), bytes, command_, patience_);
    } catch (...) {
      Stop();
      throw;
    }
  }

  // Ends a run that failed before the job was taken: killed first, so that
  // the end of its input does not make it print the part it has.
  void Stop() {
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
    fd_.Reset();
    StopChild(pid_);
    pid_ = -1;
  }

  // Collects spoolers that went on printing on their own.
  void Reap() {
    for (size_t i = 0; i < running_.size();) {
      int status;
      if (::waitpid(running_[i], &status, WNOHANG) != 0) {
        ChildReaped(running_[i]);
        running_.erase(running_.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }

  std::string command_;
  std::string job_;  // what the current printout has sent so far
  Fd fd_;
  pid_t pid_ = -1;
  std::vector<pid_t> running_;
};

}  // namespace

std::unique_ptr<PrinterPort> OpenPrinterPort(const std::string& binding) {
  if (!binding.empty() && binding[0] == '|') return std::make_unique<CommandPort>(binding.substr(1));
  return std::make_unique<PathPort>(binding, true);
}

std::unique_ptr<PrinterPort> OpenPrinterPort() {
  if (const char* b = std::getenv("GLIMMON_PRINTER"); b && *b) return OpenPrinterPort(std::string(b));
  struct stat st;
  // The default devices are never created as plain files.
  if (::stat("/dev/usb/lp0", &st) == 0) return std::make_unique<PathPort>("/dev/usb/lp0", false);
  return std::make_unique<PathPort>("/dev/lp0", false);
}

std::string LayOutPiece(std::string_view piece, bool line_end, int& column) {
  std::string out;
  out.reserve(piece.size() + 4);
  size_t printable = 0;
  for (char c : piece)
    if (static_cast<unsigned char>(c) >= 32) ++printable;
  if (column > 0 && printable > static_cast<size_t>(80 - column)) {
    out += "\r\n";
    column = 0;
  }
  for (char c : piece) {
    out += c;
    if (static_cast<unsigned char>(c) >= 32) {
      if (++column == 80) {
        out += "\r\n";
        column = 0;
      }
    } else if (c == '\r') {
      column = 0;
    }
  }
  if (line_end) {
    out += "\r\n";
    column = 0;
  }
  return out;
}

void Printer::Send(std::string_view text, bool line_end) {
  Step([&] {
    int column = column_;
    std::string bytes = LayOutPiece(text, line_end, column);
    port_->Send(bytes);
    column_ = column;  // only a piece that went out moves the column
  });
}

void Printer::Print(std::string_view text) { Send(text, false); }
void Printer::PrintLine(std::string_view text) { Send(text, true); }
void Printer::EndJob() {
  Step([&] { port_->EndJob(); });
}

}  // namespace glimmon
