// bench_e2e GLIMMON TREE: runs the whole program in a pseudo-terminal on a
// tree (drive C: mapped to TREE), answers the drive prompt, and prints
// "<seconds from the drive answer to Finished!> <peak RSS of glimmon in KiB>
// <peak RSS of glimmon or its interpreter, whichever is larger, in KiB>".
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Reads the program's output until `text` has appeared; false on EOF or
// after `seconds`.
bool WaitFor(int fd, std::string& seen, const std::string& text, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (seen.find(text) == std::string::npos) {
    int left = static_cast<int>(std::chrono::duration<double, std::milli>(
                                    deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    // Keep only a tail: the texts looked for are short.
    if (seen.size() > (1 << 20)) seen.erase(0, seen.size() - 4096);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_e2e GLIMMON TREE\n");
    return 2;
  }
  // The child changes directory: resolve the program first.
  char program[PATH_MAX];
  if (!realpath(argv[1], program)) {
    std::perror(argv[1]);
    return 1;
  }
  char dir[] = "/tmp/glimmon-bench-run-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  winsize ws{25, 80, 0, 0};
  int fd;
  pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("GLIMMON_SOUND", "off", 1);
    setenv("GLIMMON_DRIVE_C", argv[2], 1);
    unsetenv("COMSPEC");
    execl(program, program, nullptr);
    _exit(127);
  }
  std::string seen;
  if (!WaitFor(fd, seen, "evaluated...", 30)) {
    std::fprintf(stderr, "bench_e2e: no drive prompt; the program wrote:\n%s\n", seen.c_str());
    return 1;
  }
  seen.clear();
  auto start = std::chrono::steady_clock::now();
  if (write(fd, "c\r", 2) != 2) return 1;
  if (!WaitFor(fd, seen, "Finished!", 3600)) {
    std::fprintf(stderr, "bench_e2e: no \"Finished!\"\n");
    return 1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  WaitFor(fd, seen, "(S,P, or Q)?", 30);
  // glimmon's own peak, read while it waits at its menu: wait4 would give
  // the larger of it and its interpreter's.
  long own = 0;
  if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %ld", &own) == 1) break;
    std::fclose(f);
  }
  if (write(fd, "q\r", 2) != 2) return 1;
  WaitFor(fd, seen, "\x01", 5);  // drain until the program has gone
  int status;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  std::printf("%.4f %ld %ld\n", seconds, own, children.ru_maxrss);
  std::string cleanup = std::string("rm -rf ") + dir;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
