// The system calls behind the text files, behind one port so that tests can
// script their failures. Each call has the shape and the result of the
// system call of its name (-1 and errno on failure). The program uses the
// system's own; a test binds a port of its own for the extent of a scope.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

namespace glimmon {

class FilePort {
 public:
  virtual ~FilePort() = default;
  virtual int Lstat(const char* name, struct stat* st) = 0;
  virtual int Open(const char* name, int flags, mode_t mode) = 0;
  virtual int Fstat(int fd, struct stat* st) = 0;
  virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
  virtual ssize_t Write(int fd, const void* bytes, size_t size) = 0;
  virtual int Close(int fd) = 0;
  virtual int Rename(const char* from, const char* to) = 0;
  virtual int Unlink(const char* name) = 0;
};

// The system calls themselves.
class SystemFiles : public FilePort {
 public:
  int Lstat(const char* name, struct stat* st) override;
  int Open(const char* name, int flags, mode_t mode) override;
  int Fstat(int fd, struct stat* st) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* bytes, size_t size) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int Unlink(const char* name) override;
};

// The port the text files use: the system's unless a binding is in force.
FilePort& Files();

// Binds `port` for the extent of the scope; the one before comes back at
// its end. Files opened meanwhile must be closed within the scope.
class FilePortBinding {
 public:
  explicit FilePortBinding(FilePort& port);
  ~FilePortBinding();
  FilePortBinding(const FilePortBinding&) = delete;
  FilePortBinding& operator=(const FilePortBinding&) = delete;

 private:
  FilePort* saved_;
};

}  // namespace glimmon
