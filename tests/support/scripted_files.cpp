/*
 * Each override first asks Answer, which advances that kind's counter and looks for a scripted
 * entry with the new number. A failing entry makes the override return -1 with errno set;
 * otherwise the call goes on to SystemFiles, for reads and writes with a size that may have been
 * cut. Script turns relative positions into absolute call numbers, so it can be called again
 * midway through a test.
 */
#include "tests/support/scripted_files.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace glimmon::testing {

void ScriptedFiles::Script(FileCall call, int nth, std::vector<FileAnswer> answers) {
  auto& script = script_[Index(call)];
  int at = calls_[Index(call)] + nth;
  // After 2 writes, nth = 3 with two answers fills calls 5 and 6.
  for (const FileAnswer& answer : answers) script.emplace_back(at++, answer);
  // Answer looks only at the front, so entries must ascend. Stability lets the earlier script win
  // when two name the same call.
  std::stable_sort(script.begin(), script.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool ScriptedFiles::Answer(FileCall call, size_t& size) {
  int number = ++calls_[Index(call)];
  // Drops entries whose call has passed, such as the losing duplicate.
  auto& script = script_[Index(call)];
  while (!script.empty() && script.front().first < number) script.pop_front();
  if (script.empty() || script.front().first != number) return true;
  FileAnswer answer = script.front().second;
  script.pop_front();
  if (answer.error) {
    errno = answer.error;
    return false;
  }
  // Only ever shrinks the request: Short(3) turns 10 bytes into 3, and Pass leaves 10.
  size = std::min(size, answer.at_most);
  return true;
}

int ScriptedFiles::Lstat(const char* name, struct stat* st) {
  return Answer(FileCall::kLstat) ? SystemFiles::Lstat(name, st) : -1;
}

int ScriptedFiles::Open(const char* name, int flags, mode_t mode) {
  return Answer(FileCall::kOpen) ? SystemFiles::Open(name, flags, mode) : -1;
}

int ScriptedFiles::Fstat(int fd, struct stat* st) {
  return Answer(FileCall::kFstat) ? SystemFiles::Fstat(fd, st) : -1;
}

ssize_t ScriptedFiles::Read(int fd, void* buffer, size_t size) {
  return Answer(FileCall::kRead, size) ? SystemFiles::Read(fd, buffer, size) : -1;
}

ssize_t ScriptedFiles::Write(int fd, const void* bytes, size_t size) {
  return Answer(FileCall::kWrite, size) ? SystemFiles::Write(fd, bytes, size) : -1;
}

// A failed close still closes, as the system's does.
int ScriptedFiles::Close(int fd) {
  bool passes = Answer(FileCall::kClose);
  // Saved because the real close may overwrite the scripted errno.
  int err = errno;
  int closed = SystemFiles::Close(fd);
  if (passes) return closed;
  errno = err;
  return -1;
}

int ScriptedFiles::Rename(const char* from, const char* to) {
  return Answer(FileCall::kRename) ? SystemFiles::Rename(from, to) : -1;
}

int ScriptedFiles::Unlink(const char* name) {
  return Answer(FileCall::kUnlink) ? SystemFiles::Unlink(name) : -1;
}

std::vector<std::string> HiddenNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // The iterator itself skips "." and "..", and its order is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace glimmon::testing
