#include "app/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "flow/contact.h"
#include "model/glimmon.h"

namespace glimmon {
namespace {

constexpr int kUsageStatus = 2;
constexpr int kWriteFailedStatus = 1;

// getopt's values for the long options, above every character, so that an
// error names the long option as it was typed.
enum : int { kHelpOption = 256, kVersionOption };

const option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

constexpr char kShortOptions[] = ":h";

std::string Usage() {
  std::string text =
      "Usage: glimmon [OPTION]\n"
      "       glimmon --report [-o FILE] [--utf8] [PATH]\n"
      "       glimmon --largest N [--total] [PATH]\n"
      "       glimmon --changes OLD [PATH | NEW]\n"
      "Draw the directory tree of one drive, with the bytes and the files that lie\n"
      "directly in each directory, in a terminal of at least 80x25; write it to\n"
      "GLIMMON.TXT (code page 437) in the current directory; then view it, print it\n"
      "or quit.\n"
      "\n"
      "Options:\n"
      "  -h, --help         print this help and exit\n"
      "      --version      print the version and exit\n"
      "      --report       without a terminal: write the report of PATH (a folder\n"
      "                     listed as drive C:; default drive C:) to GLIMMON.TXT\n"
      "  -o, --output=FILE  with --report: write it to FILE instead (- for stdout)\n"
      "      --utf8         with --report: in UTF-8 with LF line ends\n"
      "      --largest=N    without a terminal: the N directories with most own bytes\n"
      "      --total        with --largest: rank whole branches, as du counts\n"
      "      --changes=OLD  without a terminal: what changed since the report OLD\n"
      "\n"
      "Without an option glimmon runs in the terminal and asks for the drive.\n"
      "Environment: COMSPEC, GLIMMON_DRIVE_<L>, GLIMMON_PRINTER, GLIMMON_SOUND and\n"
      "GLIMMON_COMMAND_THREADS; see glimmon(1).\n";
  text += contact::kReportContact;
  text += '\n';
  return text;
}

std::string Version() {
  std::string text = "glimmon ";
  text += kVersion;
  text += '\n';
  text += contact::kFrameNotice;
  text += '\n';
  return text;
}

// Help and version go to standard output whole, or the status says not.
int Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    int err = errno;
    std::fprintf(stderr, "glimmon: cannot write to standard output: %s\n", std::strerror(err));
    return kWriteFailedStatus;
  }
  return 0;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  auto fail = [&](std::string error) {
    if (line.error.empty()) line.error = std::move(error);
    line.action = CommandLine::Action::kUsageError;
  };
  bool help = false, version = false;
  opterr = 0;  // the messages are ours, named "glimmon" however it was started
  optind = 0;  // a fresh scan, also when parsed more than once
  for (int c; (c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1;) {
    switch (c) {
      case 'h':
      case kHelpOption:
        help = true;
        break;
      case kVersionOption:
        version = true;
        break;
      case ':':
        if (optopt >= kHelpOption)
          fail(std::string("option '") + argv[optind - 1] + "' needs a value");
        else
          fail(std::string("option '-") + static_cast<char>(optopt) + "' needs a value");
        break;
      default:  // '?'; getopt has stepped past a long option, not a short one
        if (optopt == 0)
          fail(std::string("unknown option '") + argv[optind - 1] + "'");
        else if (optopt >= kHelpOption)
          fail("option '" + std::string(argv[optind - 1]).substr(0, std::strcspn(argv[optind - 1], "=")) +
               "' takes no value");
        else
          fail(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
        break;
    }
  }
  if (optind < argc) fail(std::string("unexpected argument '") + argv[optind] + "'");
  if (line.action == CommandLine::Action::kUsageError) return line;
  if (help)
    line.action = CommandLine::Action::kHelp;
  else if (version)
    line.action = CommandLine::Action::kVersion;
  return line;
}

std::optional<int> RunCommandLine(int argc, char** argv) {
  CommandLine line = ParseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::kInteractive:
      return std::nullopt;
    case CommandLine::Action::kHelp:
      return Print(Usage());
    case CommandLine::Action::kVersion:
      return Print(Version());
    case CommandLine::Action::kUsageError:
      break;
  }
  std::string text = "glimmon: " + line.error + "\n" + Usage();
  std::fputs(text.c_str(), stderr);
  return kUsageStatus;
}

}  // namespace glimmon
