/*
 * Runs the built program for the batch tests and prepares what they compare. RunGlimmon turns a
 * test's options into a command without a terminal, wrapped in further commands where asked. The
 * file helpers make its input and fetch its report, and the last two functions bring a report into
 * comparable text, flagging a malformed one without ending the test.
 */
#include "tests/batch/batch_harness.h"

#include "tests/support/as_nobody.h"

#include <iconv.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace glimmon::testing {

BatchOutcome RunGlimmon(const std::vector<std::string>& args, const BatchOptions& options) {
  PipeOptions pipe;
  pipe.env = options.env;
  pipe.cwd = options.cwd;
  pipe.stdout_path = options.stdout_file;
  pipe.fd_limit = options.fd_limit;
  // A test may still hand in COMSPEC through env, so these removals have to take effect before env
  // is applied.
  pipe.unset = {"COMSPEC"};
  for (char** e = environ; *e; ++e) {
    std::string_view var = *e;
    if (var.starts_with("GLIMMON_DRIVE_")) pipe.unset.emplace_back(var.substr(0, var.find('=')));
  }
  std::string program = GLIMMON_BINARY;
  std::vector<std::string> argv = args;
  if (options.as_nobody) DropToNobody(program, argv);
  if (options.removed_folder) {
    // The shell gets program as $0 and its arguments as $@. When both options are set it wraps the
    // setpriv command, so rmdir still runs as the test's own user; if rmdir fails, && keeps
    // glimmon from starting.
    argv.insert(argv.begin(), {"-c", "rmdir \"$PWD\" && exec \"$0\" \"$@\"", program});
    program = "/bin/sh";
  }
  return RunWithoutTerminal(program, argv, pipe);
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
  // UTF-8 takes at most 4 bytes a character, so one call has room enough; out_left then tells how
  // much to cut off.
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
  // A digit right after $1 would be read as part of the group number; the h is not.
  std::string masked = std::regex_replace(report, kTime, "$1hh:mm on mm-dd-yyyy", std::regex_constants::format_first_only);
  EXPECT_NE(masked, report) << "no date line in: " << report;
  return masked;
}

}  // namespace glimmon::testing
