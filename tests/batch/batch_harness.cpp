#include "tests/batch/batch_harness.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace glimmon::testing {

BatchOutcome RunGlimmon(const std::vector<std::string>& args, const BatchOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view var = *e;
    if (!var.starts_with("COMSPEC=") && !var.starts_with("GLIMMON_DRIVE_")) env.emplace_back(var);
  }
  for (const auto& [name, value] : options.env) {
    std::erase_if(env, [&](const std::string& v) { return v.starts_with(name + "="); });
    env.push_back(name + "=" + value);
  }
  std::vector<std::string> argv_text;
  if (options.as_nobody)
    argv_text = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  argv_text.push_back(GLIMMON_BINARY);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    if (!options.stdout_file.empty()) {
      int file = open(options.stdout_file.c_str(), O_WRONLY);
      if (file < 0) _exit(126);
      dup2(file, 1);
    }
    dup2(err[1], 2);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  BatchOutcome run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int open_fds = 2;
  char buf[65536];
  while (open_fds > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 1000) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  if (open_fds > 0) kill(pid, SIGKILL);
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (open_fds == 0) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

void MakeFile(const std::filesystem::path& path, size_t bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Cp437ReportToUtf8(const std::string& cp437) {
  std::string lf;
  for (size_t at = 0; at < cp437.size();) {
    size_t end = cp437.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at byte " << at;
    if (end == std::string::npos) end = cp437.size();
    lf += cp437.substr(at, end - at) + "\n";
    at = end + 2;
  }
  iconv_t cd = iconv_open("UTF-8", "CP437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP437 converter";
  std::string out(lf.size() * 4, '\0');
  char* in = lf.data();
  size_t in_left = lf.size();
  char* to = out.data();
  size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &to, &out_left), static_cast<size_t>(-1)) << std::strerror(errno);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

std::string WithoutTime(std::string report) {
  static const std::regex kTime("(This tree is accurate as of )[0-2][0-9]:[0-5][0-9] on [01][0-9]-[0-3][0-9]-[0-9]{4}");
  std::string masked = std::regex_replace(report, kTime, "$1hh:mm on mm-dd-yyyy", std::regex_constants::format_first_only);
  EXPECT_NE(masked, report) << "no date line in: " << report;
  return masked;
}

}  // namespace glimmon::testing
