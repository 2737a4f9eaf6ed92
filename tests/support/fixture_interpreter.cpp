/*
 * Writes shell scripts that act as the command interpreter, and changes environment variables for
 * the length of a scope. Each script picks its action from the second argument, the command text,
 * and its output goes to GLIMMON.TMP in the current folder. FixtureInterpreter's script also logs
 * its calls for Commands() to read back, while ScopedEnv restores the former value when it is
 * destroyed.
 */
#include "tests/support/fixture_interpreter.h"

#include <cstdlib>
#include <fstream>

namespace glimmon::testing {
namespace {

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // script is started.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The folder as a single-quoted shell word.
std::string Quoted(const std::filesystem::path& path) {
  std::string out = "'";
  // A quote closes the word, adds an escaped quote and opens the word again: a'b becomes 'a'\''b'.
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

void WriteStandIn(const std::filesystem::path& path, const std::string& listing,
                  const std::string& version) {
  // Both listing and version are pasted in as shell code, not as output text. The ZQV.XX pattern
  // stands before DIR because the first match wins.
  WriteBytes(path, "#!/bin/sh\n"
                   "case \"$2\" in\n"
                   "  VER*) " + (version.empty() ? "printf '\\r\\nTest Version 6.22\\r\\n\\r\\n' > GLIMMON.TMP" : version) + " ;;\n"
                   "  *ZQV.XX*) printf ' Volume in drive C is TEST\\r\\n' > GLIMMON.TMP ;;\n"
                   "  DIR*) " + listing + " ;;\n"
                   "esac\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

FixtureInterpreter::FixtureInterpreter(const std::filesystem::path& folder,
                                       const std::string& version_output, Dir dir,
                                       const std::string& dir_output)
    : folder_(std::filesystem::absolute(folder)), script_(folder_ / "interpreter.sh") {
  std::filesystem::create_directories(folder_);
  WriteBytes(folder_ / "ver.out", version_output);
  WriteBytes(folder_ / "dir.out", dir_output);
  std::string ver = "cat \"$d/ver.out\" > GLIMMON.TMP";
  // The script removes itself after answering VER, so the next start finds no interpreter.
  if (dir == Dir::kVanishes) ver += "; rm -f \"$0\"";
  std::string dir_action = dir == Dir::kWrites ? "cat \"$d/dir.out\" > GLIMMON.TMP" : ":";
  WriteBytes(script_, "#!/bin/sh\n"
                      "d=" + Quoted(folder_) + "\n"
                      "printf '%s %s\\n' \"$1\" \"$2\" >> \"$d/commands.log\"\n"
                      "case \"$2\" in\n"
                      "  VER*) " + ver + " ;;\n"
                      "  DIR*) " + dir_action + " ;;\n"
                      "esac\n");
  std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
}

std::vector<std::string> FixtureInterpreter::Commands() const {
  std::vector<std::string> out;
  std::ifstream in(folder_ / "commands.log");
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied at once, since setenv() may invalidate the pointer.
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  if (value)
    ::setenv(name_.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (saved_)
    ::setenv(name_.c_str(), saved_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

}  // namespace glimmon::testing
