/*
 * Forks a child on /dev/null and two pipes, gathers both outputs with poll until each pipe ends,
 * then reaps the child and turns its wait status into one number. The environment and argument
 * arrays are built before the fork, so the child has little but system calls left to make before
 * execve. A failed setup step ends the child with 126 and a failed execve with 127.
 */
#include "tests/support/pipe_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace glimmon::testing {

PipeOutcome RunWithoutTerminal(const std::string& program, const std::vector<std::string>& args,
                               const PipeOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    std::string name = var.substr(0, var.find('='));
    bool replaced = false;
    for (const auto& [n, v] : options.env) replaced |= n == name;
    for (const auto& n : options.unset) replaced |= n == name;
    // Replaced names are left out here and added once below, so no name the caller sets appears
    // twice.
    if (!replaced) env.push_back(var);
  }
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  std::vector<std::string> arg_copy = {program};
  arg_copy.insert(arg_copy.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : arg_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  PipeOutcome run;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0) _exit(126);
    // With a file as standard output the pipe stays unused; its read end then reports the end at
    // once and run.out stays empty.
    int to = options.stdout_path.empty() ? out[1] : open(options.stdout_path.c_str(), options.stdout_flags, 0644);
    if (to < 0 || dup2(to, 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
    // Nothing but the three, as from a shell: what the test runner left
    // open would count against a limit of open files.
    close_range(3, ~0U, 0);
    if (options.fd_limit > 0) {
      rlimit limit{static_cast<rlim_t>(options.fd_limit), static_cast<rlim_t>(options.fd_limit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    setsid();  // no controlling terminal either
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent must give up its write ends, or the pipes would never report their end.
  close(out[1]);
  close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  char buf[65536];
  bool killed = false;
  while (open_fds > 0) {
    if (poll(fds, 2, 60000) <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the array keeps its two slots.
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? run.out : run.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Keeps status at -1 but returns the output gathered so far.
  if (killed) return run;
  // A child ended by SIGTERM (15) gives 143.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace glimmon::testing
