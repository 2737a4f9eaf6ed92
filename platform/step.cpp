/*
 * Passes a failure caught by Step to the one armed handler, together with the stage in force.
 */
#include "platform/step.h"

namespace glimmon {
namespace {
RecoveryHandler g_handler;
int g_stage = 0;  // none until the program sets one
bool g_recovering = false;
const RuntimeError* g_failure = nullptr;
}  // namespace

void ArmRecovery(RecoveryHandler handler) { g_handler = std::move(handler); }

StageScope::StageScope(int stage) : saved_(g_stage) { g_stage = stage; }
StageScope::~StageScope() { g_stage = saved_; }

RecoveryAction Recover(const RuntimeError& error) {
  if (!g_handler)
    FatalError("error " + std::to_string(error.number()) + ": " + error.what());
  if (g_recovering)
    FatalError("error " + std::to_string(error.number()) +
               " while reporting an earlier error: " + error.what());
  // The destructor also runs when the handler throws, so a later failure is not mistaken for a
  // nested one.
  struct Guard {
    explicit Guard(const RuntimeError& error) {
      g_recovering = true;
      g_failure = &error;
    }
    ~Guard() {
      g_recovering = false;
      g_failure = nullptr;
    }
  } guard(error);
  // StageScopes inside the failed body have ended by now, so the handler gets the stage around the
  // Step.
  return g_handler(error.number(), g_stage);
}

const RuntimeError* FailureInRecovery() { return g_failure; }

void FatalError(const std::string& message) { throw FatalEnd{message}; }

}  // namespace glimmon
