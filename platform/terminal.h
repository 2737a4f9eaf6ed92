// The real terminal (ncursesw): mirrors the screen model and reads keys.
// Only this part of the program knows about curses.
#pragma once
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/screen.h"

namespace glimmon {

class Terminal : public Display, public KeySource {
 public:
  // Takes over the terminal. Returns null with `error` set when stdin or
  // stdout is not a terminal or TERM is unknown; nothing is touched then.
  // Installs the handlers that restore the terminal on every way out.
  static std::unique_ptr<Terminal> Open(std::string& error);
  ~Terminal() override;

  void Show(const Screen& screen, bool urgent) override;
  void Bell() override;
  Key Next(int wait_ms) override;
  bool Waiting(int wait_ms) override;

  // While on, Ctrl+C from the keyboard raises SIGINT for the program and
  // the command it waits for, so a long listing can still be stopped; no
  // other key raises a signal.
  void Interruptible(bool on);

  // Restores the terminal (cooked mode, echo, cursor). With `last`, the
  // final screen stays readable in the terminal after the program ends.
  void Close(const Screen* last);

 protected:
  Terminal() = default;
};

}  // namespace glimmon
