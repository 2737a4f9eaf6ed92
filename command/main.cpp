// glimmon-command: the command interpreter that GLIMMON runs for VER and DIR.
#include "command/command_line.h"

int main(int argc, char** argv) { return glimmon::command::InterpreterMain(argc, argv); }
