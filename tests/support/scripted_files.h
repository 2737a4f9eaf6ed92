// A file port that follows a script: the system's own file calls, except
// those a test names, which fail with a given errno or (a read or a write)
// take fewer bytes. Calls are counted per kind, so "the third write fails
// twice, then succeeds" is one line of a test. Bound while it lives.
#pragma once
#include <array>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_port.h"

namespace glimmon::testing {

enum class FileCall { kLstat, kOpen, kFstat, kRead, kWrite, kClose, kRename, kUnlink, kKinds };

// What one call does: fails with `error` (an errno), or else reads or
// writes at most `at_most` bytes through the system's call.
struct FileAnswer {
  int error = 0;
  size_t at_most = static_cast<size_t>(-1);
};
inline FileAnswer Fail(int error) { return {error}; }
inline FileAnswer Short(size_t bytes) { return {0, bytes}; }
inline FileAnswer Pass() { return {}; }

class ScriptedFiles : public SystemFiles {
 public:
  ScriptedFiles() : binding_(*this) {}
  // The `nth` call of `call` from now on (1 = the next one) and those right
  // after it take `answers` in turn; every other call is the system's.
  void Script(FileCall call, int nth, std::vector<FileAnswer> answers);
  // Calls of that kind so far, scripted ones included.
  int Calls(FileCall call) const { return calls_[Index(call)]; }

  int Lstat(const char* name, struct stat* st) override;
  int Open(const char* name, int flags, mode_t mode) override;
  int Fstat(int fd, struct stat* st) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* bytes, size_t size) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int Unlink(const char* name) override;

 private:
  static size_t Index(FileCall call) { return static_cast<size_t>(call); }
  // Counts the call and gives its answer; false (errno set) when it fails.
  bool Answer(FileCall call, size_t& size);
  bool Answer(FileCall call) {
    size_t unused = 0;
    return Answer(call, unused);
  }

  static constexpr size_t kKinds = static_cast<size_t>(FileCall::kKinds);
  std::array<int, kKinds> calls_{};
  // Per kind: the call number at which each scripted answer applies.
  std::array<std::deque<std::pair<int, FileAnswer>>, kKinds> script_;
  FilePortBinding binding_;
};

// The names in `folder` that begin with "." (the writer's fresh files).
std::vector<std::string> HiddenNames(const std::filesystem::path& folder);

}  // namespace glimmon::testing
