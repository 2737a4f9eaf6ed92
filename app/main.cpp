// GLIMMON: binds the machine to the terminal and the real devices, runs the
// main sequence, and restores the terminal on the way out.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "app/main_sequence.h"
#include "app/options.h"
#include "batch/batch.h"
#include "flow/console_progress.h"
#include "model/glimmon.h"
#include "platform/cleanup.h"
#include "platform/drive_binding.h"
#include "platform/errors.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  using namespace glimmon;
  // A file-size limit is then a failed write (EFBIG), reported like a full
  // disk, instead of a death that leaves the terminal and a fresh file.
  std::signal(SIGXFSZ, SIG_IGN);
  CommandLine line = ParseCommandLine(argc, argv);
  if (auto status = AnswerWithoutRun(line)) return *status;
  if (line.request.mode != batch::Request::Mode::kInteractive) return batch::BatchMain(line.request);
  std::string error;
  // A PATH is drive C:; one that cannot be listed is refused before the
  // terminal is taken.
  if (line.request.path && !BindDriveC(*line.request.path, error)) {
    std::fprintf(stderr, "glimmon: %s\n", error.c_str());
    return 2;
  }
  auto terminal = Terminal::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "glimmon: %s\n", error.c_str());
    return 2;
  }
  // However the program ends, the work file its commands wrote goes too.
  SetWorkFile(kWorkFile);
  Console console(*terminal, *terminal);
  Interpreter interpreter([&] { console.Flush(); }, [&](bool on) { terminal->Interruptible(on); });
  SystemClock clock;
  Printer printer(OpenPrinterPort());
  printer.NeverInto(kReportFile);
  auto speaker = OpenSpeaker(*terminal);
  Machine machine{console, interpreter, clock, printer, *speaker};
  ConsoleProgress progress(console);
  Glimmon g(machine, progress);
  int status = 0;
  std::string fatal;
  try {
    RunMainSequence(g);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const FatalEnd& end) {
    fatal = end.message;
    status = kFatalStatus;
  } catch (const std::exception& e) {
    fatal = PlainWords(e);
    status = kFatalStatus;
  }
  // The last screen (the credits, or the reason for the end) is drawn
  // whole before the last sound is waited out.
  console.Flush();
  speaker->Wait();
  terminal->Close(&console.screen());
  if (!fatal.empty()) std::fprintf(stderr, "glimmon: %s\n", fatal.c_str());
  return status;
}
