// The command interpreter: "glimmon-command /C <command line>" runs one
// command line, with its output redirection, and exits with its status.
#pragma once
#include <string_view>

namespace glimmon::command {

// The DOS level the interpreter answers VER with.
inline constexpr std::string_view kDosVersion = "6.22";

// Runs one command line ("DIR C:\*.* /S > GLIMMON.TMP", "VER", ...):
// redirection to a file with "> FILE" (created or emptied before the command
// runs) or ">> FILE" (appended); without it the output goes to `out_fd`.
int RunCommandLine(std::string_view line, int out_fd);

int RunVer(std::string_view arguments, int out_fd);

// The program: argv as the main program passes it.
int InterpreterMain(int argc, char** argv);

}  // namespace glimmon::command
