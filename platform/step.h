// The step model. Each platform operation is one step: when it fails, the
// armed recovery decides. Retry runs the whole step again; Skip abandons it
// and leaves whatever it was to produce as it was. Stage code therefore
// reads as a plain list of steps, with no error handling of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/errors.h"

namespace glimmon {

enum class RecoveryAction { Retry, Skip };

using RecoveryHandler = std::function<RecoveryAction(int error, int stage)>;

// Arms (or, with an empty handler, disarms) the one recovery routine.
void ArmRecovery(RecoveryHandler handler);

// The stage in force: set for the extent of a scope and restored when the
// scope ends, also when a failure or the program's end passes through it.
class StageScope {
 public:
  explicit StageScope(int stage);
  ~StageScope();
  StageScope(const StageScope&) = delete;
  StageScope& operator=(const StageScope&) = delete;

 private:
  int saved_;
};

// Hands a failure to the recovery and returns its decision. A failure while
// the recovery is running, or before it is armed, ends the program through
// FatalError instead.
RecoveryAction Recover(const RuntimeError& error);
// The failure the recovery is deciding on, while it decides (else null):
// for a recovery that names what failed.
const RuntimeError* FailureInRecovery();

// Counts the steps begun, so a keyboard poll can tell a loop that does
// work between polls from one that only polls.
inline uint64_t g_steps_begun = 0;

// Runs `body` as one step. Returns true when it succeeded, false when the
// recovery skipped it.
template <class Body>
bool Step(Body&& body) {
  ++g_steps_begun;
  for (;;) {
    try {
      body();
      return true;
    } catch (const RuntimeError& error) {
      if (Recover(error) == RecoveryAction::Skip) return false;
    }
  }
}

// The program's end, carried up the stack as an exception so that every
// scope closes its files and the terminal is restored in one place (main).
struct ProgramEnd {
  int status;
};

// Exit status when the recovery cannot even report a failure.
inline constexpr int kFatalStatus = 3;

// Ends the program after a failure that cannot be recovered: the terminal is
// restored, `message` goes to stderr as one line, the status is kFatalStatus.
// Implemented as a thrown FatalEnd so main can restore the terminal first.
struct FatalEnd {
  std::string message;
};
[[noreturn]] void FatalError(const std::string& message);

}  // namespace glimmon
