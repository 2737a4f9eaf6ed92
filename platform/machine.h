// The services every stage talks to, gathered in one place. The program
// binds them to the terminal and the real devices; in-process tests bind
// scripted keys, a fixed clock, a file printer and a recording speaker.
// The text files are bound on their own (file_port.h): a stage opens them
// by name, with no machine at hand.
#pragma once
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/interpreter.h"
#include "platform/printer.h"
#include "platform/speaker.h"
#include "platform/step.h"
#include "platform/text_table.h"

namespace glimmon {

struct Machine {
  Console& console;
  Interpreter& interpreter;
  Clock& clock;
  Printer& printer;
  Speaker& speaker;
};

}  // namespace glimmon
