// A private folder (mode 0700, under TMPDIR or /tmp) that is the working
// folder while a run without a terminal lists and writes. The work file and
// the report are made there, where no other user, and no other run started
// by the same script, can meet or plant them; the result is then delivered
// from it (GLIMMON.TXT as it stands is written in place, by the writer's
// own rules, once the run has gone back). The folder the run was started in stays open to go back to.
#pragma once
#include <string>

#include "fd/fd.h"

namespace glimmon::batch {

class ScratchFolder {
 public:
  ScratchFolder() = default;
  ~ScratchFolder();  // removes the folder and what the stages left in it
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Makes the folder and goes into it. False with `error` set when it
  // cannot; nothing is left behind then.
  bool Enter(std::string& error);
  // Back to the folder the run was started in.
  bool Leave(std::string& error);
  // A file the stages wrote there, by name, while outside it.
  std::string PathOf(const char* name) const { return path_ + "/" + name; }

 private:
  void Remove();

  std::string path_;
  Fd home_;
  bool inside_ = false;
};

}  // namespace glimmon::batch
