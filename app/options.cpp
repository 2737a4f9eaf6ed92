#include "app/options.h"

#include <getopt.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "flow/contact.h"
#include "model/glimmon.h"

namespace glimmon {
namespace {

using Mode = batch::Request::Mode;

// The same number as batch::kUsageError, so a script sees one status for a wrong command line in
// either kind of run.
constexpr int kUsageStatus = 2;
constexpr int kWriteFailedStatus = 1;

// What an option does with its value (null when it takes none): nothing
// back when the value serves, else what is wrong with it ("needs ...").
using Apply = std::optional<std::string> (*)(batch::Request& request, const char* value);

std::optional<std::string> SetLargest(batch::Request& request, const char* value) {
  std::string_view text(value);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), request.largest);
  if (ec == std::errc() && end == text.data() + text.size() && request.largest > 0) return std::nullopt;
  return "needs a whole number above 0, not '" + std::string(text) + "'";
}

std::optional<std::string> SetOutput(batch::Request& request, const char* value) {
  request.output = value;
  if (request.output.empty()) return "needs a file name";
  return std::nullopt;
}

std::optional<std::string> SetUtf8(batch::Request& request, const char*) {
  request.utf8 = true;
  return std::nullopt;
}

std::optional<std::string> SetTotal(batch::Request& request, const char*) {
  request.total = true;
  return std::nullopt;
}

std::optional<std::string> SetOldReport(batch::Request& request, const char* value) {
  request.old_report = value;
  if (request.old_report.empty()) return "needs the earlier report's file name";
  return std::nullopt;
}

// Every option, once: what getopt is given, what it means, and its line
// in the help. An option that asks for a mode picks the run; a setting
// belongs with one mode and is refused beside any other.
struct Row {
  enum Kind { kAnswer, kMode, kSetting };
  const char* name;    // the long name
  char letter;         // the short name, 0 for none
  const char* value;   // the value's name in the help, null when it takes none
  Kind kind;
  Mode mode;           // kMode: the mode it asks for; kSetting: the one it belongs with
  Apply apply;         // kAnswer: none
  const char* help;    // its help text; a '\n' continues it on the next line
};

const Row kRows[] = {
    {"help", 'h', nullptr, Row::kAnswer, Mode::kInteractive, nullptr, "print this help and exit"},
    {"version", 0, nullptr, Row::kAnswer, Mode::kInteractive, nullptr, "print the version and exit"},
    {"report", 0, nullptr, Row::kMode, Mode::kReport, nullptr,
     "without a terminal: write the report of PATH (a folder\n"
     "listed as drive C:; default drive C:) to GLIMMON.TXT"},
    {"output", 'o', "FILE", Row::kSetting, Mode::kReport, SetOutput,
     "with --report: write it to FILE instead (- for stdout)"},
    {"utf8", 0, nullptr, Row::kSetting, Mode::kReport, SetUtf8, "with --report: in UTF-8 with LF line ends"},
    {"largest", 0, "N", Row::kMode, Mode::kLargest, SetLargest,
     "without a terminal: the N directories with most own bytes"},
    {"total", 0, nullptr, Row::kSetting, Mode::kLargest, SetTotal,
     "with --largest: rank whole branches, as du counts"},
    {"changes", 0, "OLD", Row::kMode, Mode::kChanges, SetOldReport,
     "without a terminal: what changed since the report OLD"},
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

// getopt's values for the long options, above every character, so that an
// error names the long option as it was typed.
constexpr int kFirstLong = 256;

const char* const kSynopsis =
    "Usage: glimmon [PATH]\n"
    "       glimmon --report [-o FILE] [--utf8] [PATH]\n"
    "       glimmon --largest N [--total] [PATH]\n"
    "       glimmon --changes OLD [PATH | NEW]\n";

std::string Help() {
  std::string text = kSynopsis;
  text +=
      "Draw the directory tree of one drive, with the bytes and files directly in each\n"
      "directory, in a terminal of at least 80x25; write it to GLIMMON.TXT (code page\n"
      "437) in the current directory; then view it, print it or quit.\n"
      "\n"
      "Options:\n";
  for (const Row& row : kRows) {
    std::string left = row.letter ? std::string("  -") + row.letter + ", --" : std::string("      --");
    left += row.name;
    if (row.value) left = left + "=" + row.value;
    left.resize(21, ' ');
    for (const char* c = row.help; *c; ++c) left += *c == '\n' ? "\n" + std::string(21, ' ') : std::string(1, *c);
    text += left + "\n";
  }
  text +=
      "\n"
      "Without a mode it runs in the terminal, with PATH as drive C:.\n"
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
  // Output is buffered, so a full disk may show only at the flush; checking the flush and the
  // stream's error flag covers the write as well. errno is saved first because the message's own
  // output may change it.
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    int err = errno;
    std::fprintf(stderr, "glimmon: cannot write to standard output: %s\n", std::strerror(err));
    return kWriteFailedStatus;
  }
  return 0;
}

std::vector<option> LongOptions() {
  std::vector<option> longs;
  for (int i = 0; i < kRowCount; ++i)
    longs.push_back({kRows[i].name, kRows[i].value ? required_argument : no_argument, nullptr, kFirstLong + i});
  longs.push_back({nullptr, 0, nullptr, 0});
  return longs;
}

// "-" first: every argument comes back in its place, so a PATH may stand
// anywhere whatever POSIXLY_CORRECT says; ":" next: the messages are ours.
std::string ShortOptions() {
  std::string shorts = "-:";
  for (const Row& row : kRows)
    if (row.letter) {
      shorts += row.letter;
      if (row.value) shorts += ':';
    }
  return shorts;
}

// The row of getopt's answer `c`, and the option's name as it was typed
// (the long name whole, also when it was abbreviated).
const Row* RowOf(int c, std::string& typed) {
  if (c >= kFirstLong && c < kFirstLong + kRowCount) {
    typed = std::string("--") + kRows[c - kFirstLong].name;
    return &kRows[c - kFirstLong];
  }
  typed = std::string("-") + static_cast<char>(c);
  for (const Row& row : kRows)
    if (row.letter == c) return &row;
  return nullptr;
}

// What getopt refused: `c` is ':' for a missing value, '?' for the rest.
std::string Refusal(int c, const char* arg) {
  std::string typed;
  if (c == ':') {
    RowOf(optopt, typed);
    return "option '" + typed + "' needs a value";
  }
  if (optopt != 0) {
    if (RowOf(optopt, typed) && optopt >= kFirstLong) return "option '" + typed + "' takes no value";
    return "unknown option '" + typed + "'";
  }
  // An unknown long option, or an abbreviation of more than one.
  std::string_view name(arg);
  name = name.substr(0, name.find('='));
  int matches = 0;
  for (const Row& row : kRows) matches += (std::string("--") + row.name).starts_with(name);
  return (matches > 1 ? "ambiguous option '" : "unknown option '") + std::string(name) + "'";
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  batch::Request& request = line.request;
  auto fail = [&](std::string error) {
    if (line.error.empty()) line.error = std::move(error);
    line.action = CommandLine::Action::kUsageError;
  };
  auto add_path = [&](const char* path) {
    if (request.path)
      fail(std::string("only one PATH, not also '") + path + "'");
    else
      request.path = path;
  };
  std::string answer, mode;  // the first answer and the mode's option, as typed
  bool help = false;
  struct Setting {
    std::string typed;
    Mode belongs;
  };
  std::vector<Setting> settings;

  const std::vector<option> longs = LongOptions();
  const std::string shorts = ShortOptions();
  opterr = 0;  // the messages are ours, named "glimmon" however it was started
  optind = 0;  // a fresh scan, also when parsed more than once
  for (int c; (c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1;) {
    if (c == 1) {
      add_path(optarg);
      continue;
    }
    std::string typed;
    const Row* row = c == '?' || c == ':' ? nullptr : RowOf(c, typed);
    if (!row) {
      fail(Refusal(c, argv[optind - 1]));
      continue;
    }
    switch (row->kind) {
      case Row::kAnswer:
        if (answer.empty()) answer = typed;
        help = help || std::string_view(row->name) == "help";  // help wins over the version
        continue;
      case Row::kMode:
        if (!mode.empty()) fail(mode == typed ? typed + " goes once" : mode + " and " + typed + " go one at a time");
        mode = typed;
        request.mode = row->mode;
        break;
      case Row::kSetting:
        settings.push_back({typed, row->mode});
        break;
    }
    if (row->apply)
      if (auto wrong = row->apply(request, optarg)) fail("option '" + typed + "' " + *wrong);
  }
  for (int i = optind; i < argc; ++i) add_path(argv[i]);

  if (!answer.empty() && (!mode.empty() || !settings.empty() || request.path))
    fail("option '" + answer + "' goes alone");
  for (const Setting& s : settings)
    if (s.belongs != request.mode) {
      std::string typed;
      for (int i = 0; i < kRowCount; ++i)
        if (kRows[i].kind == Row::kMode && kRows[i].mode == s.belongs) RowOf(kFirstLong + i, typed);
      fail("option '" + s.typed + "' belongs with " + typed);
    }
  if (line.action == CommandLine::Action::kUsageError) return line;
  if (!answer.empty()) line.action = help ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
  return line;
}

std::optional<int> AnswerWithoutRun(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::kRun:
      return std::nullopt;
    case CommandLine::Action::kHelp:
      return Print(Help());
    case CommandLine::Action::kVersion:
      return Print(Version());
    case CommandLine::Action::kUsageError:
      break;
  }
  std::string text = "glimmon: " + line.error + "\n" + kSynopsis + "Try 'glimmon --help' for more.\n";
  std::fputs(text.c_str(), stderr);
  return kUsageStatus;
}

}  // namespace glimmon
