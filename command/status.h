// Exit statuses of glimmon-command; the main program tells its failures
// apart by them.
#pragma once
#include <cerrno>
#include <string_view>

namespace glimmon::command {

namespace status {
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;          // the command failed as DOS reports it
inline constexpr int kUsage = 2;           // glimmon-command called wrongly
inline constexpr int kCannotCreate = 3;    // the redirected output could not be created
inline constexpr int kDeviceFull = 4;      // no room for the output (see NoRoom)
inline constexpr int kWriteFailed = 5;     // writing the output failed otherwise
inline constexpr int kTooFewFiles = 6;     // the limit of open files is too low to list
inline constexpr int kNoMemory = 7;        // the command ran out of memory
}  // namespace status

// A full device, a quota, or the file-size limit (the program ignores
// SIGXFSZ, so the limit is a failed write): the output has no room.
inline bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The status of output that could not be written for `error` (an errno),
// after "Write failure: ..." on stderr.
int WriteFailure(int error);

}  // namespace glimmon::command
