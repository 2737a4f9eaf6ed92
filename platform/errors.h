// Run-time error numbers and the error raised by platform operations.
// Every failure of a screen, keyboard, file, printer, command or table
// operation becomes one of these numbers at the platform edge.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace glimmon {

enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The error number of a failed file operation, from its errno.
int ErrorFromErrno(int err);

// The system's reason for an errno, in words; past the limit of open files
// the words name the limit, which the system's text does not.
std::string ReasonText(int err);

// What ended the program when no step could take the failure (memory
// exhausted, a resource the system would not give), in words for the user
// rather than the library's own text.
std::string PlainWords(const std::exception& failure);

// Thrown by a platform operation inside a step; the step hands it to the
// armed recovery. `detail` names the operation and the system's reason;
// `reason` is that reason alone, in words, for a message that names the
// operation itself (the detail when none was given).
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, const std::string& detail, std::string reason = {})
      : std::runtime_error(detail), number_(number), reason_(std::move(reason)) {}
  int number() const { return number_; }
  std::string reason() const { return reason_.empty() ? what() : reason_; }

 private:
  int number_;
  std::string reason_;
};

[[noreturn]] void Raise(int number, const std::string& detail, std::string reason = {});
// Raises the file error that matches errno, naming the operation.
[[noreturn]] void RaiseErrno(const std::string& operation);

}  // namespace glimmon
