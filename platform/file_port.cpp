/*
 * Forwards file calls to the system through one process-wide pointer, which a scoped binding swaps
 * and later puts back.
 */
#include "platform/file_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace glimmon {
namespace {
SystemFiles g_system;
FilePort* g_port = &g_system;
}  // namespace

int SystemFiles::Lstat(const char* name, struct stat* st) { return ::lstat(name, st); }
int SystemFiles::Open(const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); }
int SystemFiles::Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
ssize_t SystemFiles::Read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t SystemFiles::Write(int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size); }
int SystemFiles::Close(int fd) { return ::close(fd); }
int SystemFiles::Rename(const char* from, const char* to) { return std::rename(from, to); }
int SystemFiles::Unlink(const char* name) { return ::unlink(name); }

FilePort& Files() { return *g_port; }

// Bindings nest and must end in reverse order: with A then B bound, B's end brings back A. The
// port is not owned, so it must outlive the binding.
FilePortBinding::FilePortBinding(FilePort& port) : saved_(g_port) { g_port = &port; }
FilePortBinding::~FilePortBinding() { g_port = saved_; }

}  // namespace glimmon
