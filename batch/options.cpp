/*
 * Decides from the command line whether a run goes without a terminal, and turns its arguments
 * into a Request. A cheap scan looks for a mode option alone; the full parse walks the arguments
 * once, filling the request as it goes, and checks which options go together only after the last
 * one, so their order is free. The first error ends the parse with one line of text and a request
 * that may be half filled.
 */
#include "batch/options.h"

#include <charconv>

namespace glimmon::batch {

const char* const kUsage =
    "Usage: glimmon --report [-o FILE] [--utf8] [PATH]\n"
    "       glimmon --largest N [--total] [PATH]\n"
    "       glimmon --changes OLD [PATH | NEW]\n"
    "Try 'glimmon --help' for more.\n";

namespace {

bool IsModeOption(std::string_view arg) {
  return arg == "--report" || arg == "--largest" || arg.starts_with("--largest=") || arg == "--changes" ||
         arg.starts_with("--changes=");
}

// The whole text has to be digits: "12x" stops before the end, while "", "-5", "+5" and a number
// too large for size_t give an error code. n may be changed even when this returns false.
bool Count(std::string_view text, size_t& n) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() && n > 0;
}

}  // namespace

bool WantsBatch(int argc, char** argv) {
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
    if (IsModeOption(argv[i])) return true;
  return false;
}

bool ParseOptions(const std::vector<std::string>& args, Request& request, std::string& error) {
  request = Request{};
  bool mode_seen = false, options_done = false;
  // Refuses a second mode option even when it repeats the first.
  auto set_mode = [&](Request::Mode mode) {
    if (mode_seen) {
      error = "--report, --largest and --changes go one at a time";
      return false;
    }
    mode_seen = true;
    request.mode = mode;
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Steps i past the value it takes, so the loop does not read it as an option; a value may
    // itself begin with "-", as in "-o -".
    auto value = [&](std::string_view option) -> const std::string* {
      if (i + 1 < args.size()) return &args[++i];
      error = std::string(option) + " needs a value";
      return nullptr;
    };
    // A lone "-" and an empty argument count as PATH, and so does everything after "--".
    if (options_done || arg == "-" || !arg.starts_with("-")) {
      if (request.path) {
        error = "only one PATH, not also '" + std::string(arg) + "'";
        return false;
      }
      request.path = std::string(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--report") {
      if (!set_mode(Request::Mode::kReport)) return false;
    } else if (arg == "--largest" || arg.starts_with("--largest=")) {
      if (!set_mode(Request::Mode::kLargest)) return false;
      // Both "--largest" and "--changes" have 9 characters, so "--largest=20" yields "20" from
      // position 10, and "--largest=" yields an empty text that Count refuses.
      std::string_view n = arg.size() > 9 ? arg.substr(10) : std::string_view();
      if (arg.size() == 9) {
        const std::string* v = value("--largest");
        if (!v) return false;
        n = *v;
      }
      if (!Count(n, request.largest)) {
        error = "--largest needs a whole number above 0, not '" + std::string(n) + "'";
        return false;
      }
    } else if (arg == "--changes" || arg.starts_with("--changes=")) {
      if (!set_mode(Request::Mode::kChanges)) return false;
      const std::string* v = arg.size() > 9 ? nullptr : value("--changes");
      if (arg.size() == 9 && !v) return false;
      request.old_report = v ? *v : std::string(arg.substr(10));
      if (request.old_report.empty()) {
        error = "--changes needs the earlier report's file name";
        return false;
      }
    } else if (arg == "-o" || arg == "--output") {
      const std::string* v = value(arg);
      if (!v) return false;
      // An empty output means the default file, so an empty name is refused here; the check after
      // the loop can then take a non-empty output as proof that the option was given.
      if (v->empty()) {
        error = std::string(arg) + " needs a file name";
        return false;
      }
      request.output = *v;
    } else if (arg.starts_with("--output=")) {
      request.output = std::string(arg.substr(9));
      if (request.output.empty()) {
        error = "--output needs a file name";
        return false;
      }
    } else if (arg == "--utf8") {
      request.utf8 = true;
    } else if (arg == "--total") {
      request.total = true;
    } else if (arg == "-h" || arg == "--help" || arg == "--version") {
      error = std::string(arg) + " goes alone";
      return false;
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  // The mode's default is kReport, so only mode_seen tells that a mode was asked for.
  if (!mode_seen) {
    error = "--report, --largest or --changes is needed";
    return false;
  }
  if (request.mode != Request::Mode::kReport && (request.utf8 || !request.output.empty())) {
    error = "-o and --utf8 go with --report (--largest and --changes write UTF-8 to standard output)";
    return false;
  }
  if (request.total && request.mode != Request::Mode::kLargest) {
    error = "--total goes with --largest";
    return false;
  }
  return true;
}

}  // namespace glimmon::batch
