// A folder on a file system of its own (tmpfs of a given size), for tests
// of a full disk; unmounted on every way out. Mounting needs root, which CI
// has; a test that cannot mount one skips.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace glimmon::testing {

class TinyFileSystem {
 public:
  TinyFileSystem(const std::filesystem::path& where, const std::string& size) : where_(where) {
    std::filesystem::create_directories(where_);
    mounted_ = std::system(("mount -t tmpfs -o size=" + size + " tmpfs '" + where_.string() + "' 2>/dev/null").c_str()) == 0;
  }
  ~TinyFileSystem() {
    if (mounted_) std::system(("umount '" + where_.string() + "'").c_str());
  }
  TinyFileSystem(const TinyFileSystem&) = delete;
  TinyFileSystem& operator=(const TinyFileSystem&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
};

}  // namespace glimmon::testing
