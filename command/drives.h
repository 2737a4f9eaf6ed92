// Drive letters A to Z and the directories they stand for. C: is the root
// file system; D: onwards are the other mounted file systems that sit on
// block devices, in order of mount point; GLIMMON_DRIVE_<L>=<directory>
// maps letter L to that directory, and an empty value unmaps it.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace glimmon::command {

using DriveMap = std::array<std::optional<std::string>, 26>;

// Whether a mount is a drive: a directory mount point whose file system sits
// on a block device (device number and source as mountinfo gives them).
using DriveTest = std::function<bool(unsigned major, unsigned minor, const std::string& source,
                                     const std::string& point)>;
using EnvLookup = std::function<const char*(const char* name)>;

// The mapping from the text of /proc/self/mountinfo and the environment.
DriveMap MapDrives(std::string_view mountinfo, const EnvLookup& env, const DriveTest& is_drive);

// The mapping of the running system.
DriveMap SystemDrives();

// The folder that GLIMMON_DRIVE_<letter> maps the drive to, absolute and
// without trailing slashes, as the listing names the drive's volume. None
// for a drive that is a whole file system.
std::optional<std::string> MappedFolder(char letter, const EnvLookup& env);

}  // namespace glimmon::command
