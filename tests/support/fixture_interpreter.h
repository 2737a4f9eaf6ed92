// A stand-in command interpreter for tests: a #!/bin/sh script that answers
// the version probe and the drive probe with fixed texts and logs every
// command line it is given. Name it in COMSPEC (ScopedEnv, or the pty
// harness's environment) to have the program run it.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace glimmon::testing {

class FixtureInterpreter {
 public:
  enum class Dir {
    kWrites,     // DIR writes `dir_output` into the work file (empty: an empty file)
    kUntouched,  // DIR leaves the work file as it is
    kVanishes,   // the script deletes itself after VER, so DIR cannot start
  };
  // Writes the script and its answers into `folder` (created if needed).
  // VER writes `version_output` into GLIMMON.TMP in the working directory.
  FixtureInterpreter(const std::filesystem::path& folder, const std::string& version_output,
                     Dir dir = Dir::kWrites, const std::string& dir_output = "");
  std::string Path() const { return script_.string(); }
  // The command lines received, each as "<first argument> <second argument>".
  std::vector<std::string> Commands() const;

 private:
  std::filesystem::path folder_, script_;
};

// Writes a #!/bin/sh stand-in interpreter at `path`: VER runs `version`
// (by default it writes a DOS 6.22 version line into GLIMMON.TMP), the
// drive probe finds drive C:, and the listing runs `listing`, shell
// commands run in the working folder.
void WriteStandIn(const std::filesystem::path& path, const std::string& listing,
                  const std::string& version = "");

// Sets (or, with nullopt, unsets) an environment variable for the object's
// lifetime and restores the earlier value afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace glimmon::testing
