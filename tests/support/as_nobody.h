// Running a program as an ordinary user (uid and gid 65534) from tests that
// run as root. The build folder may lie where that user cannot go (a
// checkout below /root, mode 0700), so the user runs copies of the programs
// in a folder anyone may enter.
#pragma once
#include <string>
#include <vector>

namespace glimmon::testing {

inline constexpr int kNobody = 65534;

// Rewrites `program` and `args` into the command line that runs a copy of
// `program` with `args` as uid/gid 65534 without supplementary groups.
// The copies of glimmon and glimmon-command lie side by side, as glimmon
// looks for its interpreter beside itself; any other program is copied too.
void DropToNobody(std::string& program, std::vector<std::string>& args);

// The copy of `program` that uid 65534 can run. The copies live in a 0755
// folder below the system temp folder, made on the first call of a test
// process and removed when that process exits.
std::string ReachableCopy(const std::string& program);

}  // namespace glimmon::testing
