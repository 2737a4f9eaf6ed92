// Times the parse the program runs on a large listing, in process: the
// building pass fed the work file as the listing capture feeds it, then
// the parser stage and its tree refinement; and prints the seconds and the
// peak memory.
//
//   bench_parse                      1,000,000 entries in 100,000 directories
//   bench_parse ENTRIES DIRECTORIES  a generated listing of that size
//   bench_parse --listing FILE       a listing captured elsewhere
//   bench_parse --write FILE         writes the default listing and stops
//
// The listing is written (or copied) into a scratch folder as GLIMMON.TMP
// before the clock starts; the stage deletes it as it does in the program.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flow/console_progress.h"
#include "dirlisting/layout.h"
#include "model/glimmon.h"
#include "platform/follow.h"
#include "platform/machine.h"
#include "model/branch_table.h"
#include "report/report_writer.h"
#include "tree/builder.h"
#include "tree/parser.h"

namespace {

using namespace glimmon;
namespace fs = std::filesystem;

class QuietDisplay : public Display {
 public:
  void Show(const Screen&, bool) override {}
};

class NoKeys : public KeySource {
 public:
  Key Next(int) override { return {}; }
  bool Waiting(int) override { return false; }
};

// A tree in listing order: directory i (counted breadth first) has the
// children 10i+1 .. 10i+10, so 100,000 directories reach depth 5. Every
// directory holds its subdirectory entries and files enough to make up
// `entries` entry lines in all.
void WriteListing(const std::string& name, long entries, long directories) {
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (!out) {
    std::perror(name.c_str());
    std::exit(1);
  }
  // Given back when the listing is written, so it is not counted as the parser's.
  std::vector<char> buffer(1 << 20);
  std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
  long files = entries - (directories - 1);
  if (files < 0) files = 0;
  // Laid out by the interpreter's own writers, a block at a time.
  constexpr dirlisting::EntryTime kWhen{1994, 3, 15, 10, 30};
  std::string block;
  dirlisting::AppendVolumeLines(block, 'C', "BENCH", 0x1A2B3C4D);
  struct Open {
    long dir;
    std::string path;
  };
  std::vector<Open> stack = {{0, ""}};
  long file_total = 0;
  long long byte_total = 0;
  while (!stack.empty()) {
    Open here = stack.back();
    stack.pop_back();
    block.append(dirlisting::kEol);
    dirlisting::AppendHeader(block, 'C', here.path);
    block.append(dirlisting::kEol);
    std::vector<Open> children;
    for (long c = 10 * here.dir + 1; c <= 10 * here.dir + 10 && c < directories; ++c) {
      std::string name = "D";
      name += std::to_string(c);
      dirlisting::AppendEntry(block, name, "", true, 0, kWhen);
      children.push_back({c, here.path.empty() ? name : here.path + "\\" + name});
    }
    long mine = files / directories + (here.dir < files % directories ? 1 : 0);
    long long bytes = 0;
    for (long f = 0; f < mine; ++f) {
      long long size = 1000 + (f * 7919) % 100000;
      bytes += size;
      std::string name = "F";
      name += std::to_string(f);
      dirlisting::AppendEntry(block, name, "TXT", false, static_cast<uint64_t>(size), kWhen);
    }
    file_total += mine;
    byte_total += bytes;
    dirlisting::AppendSummary(block, static_cast<uint64_t>(mine) + children.size(), static_cast<uint64_t>(bytes));
    std::fwrite(block.data(), 1, block.size(), out);
    block.clear();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  block.append(dirlisting::kEol);
  dirlisting::AppendGrandTotalHeading(block);
  dirlisting::AppendSummary(block, static_cast<uint64_t>(file_total), static_cast<uint64_t>(byte_total));
  dirlisting::AppendFree(block, 12345678);
  std::fwrite(block.data(), 1, block.size(), out);
  std::fclose(out);
}

// How many directory rows the branch table takes: the requested number,
// or the largest it accepts.
long RowsTheTableTakes(long wanted) {
  ArmRecovery([](int, int) { return RecoveryAction::Skip; });
  TextTable probe;
  long low = 0, high = wanted;
  probe.Create(static_cast<double>(high), branch::kLastColumn);
  if (probe.LastRow() == high) return high;
  while (low < high) {
    long mid = (low + high + 1) / 2;
    probe.Create(0, 0);
    probe.Create(static_cast<double>(mid), branch::kLastColumn);
    if (probe.LastRow() == mid) low = mid;
    else high = mid - 1;
  }
  return low;
}

}  // namespace

int main(int argc, char** argv) {
  long entries = 1000000, directories = 100000;
  std::string given;
  if (argc == 3 && std::string(argv[1]) == "--write") {
    WriteListing(argv[2], entries, directories);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--listing") {
    given = fs::absolute(argv[2]).string();
  } else if (argc == 3) {
    entries = std::atol(argv[1]);
    directories = std::atol(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [ENTRIES DIRECTORIES | --listing FILE | --write FILE]\n", argv[0]);
    return 2;
  }
  if (given.empty()) {
    long rows = RowsTheTableTakes(directories);
    if (rows < directories) {
      std::printf("The branch table takes at most %ld directory rows; measuring %ld entries in %ld "
                  "directories instead of %ld.\n",
                  rows, entries, rows, directories);
      directories = rows;
    }
  }

  std::string scratch = (fs::temp_directory_path() / "glimmon-bench-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  fs::current_path(scratch);
  if (given.empty()) WriteListing("GLIMMON.TMP", entries, directories);
  else fs::copy_file(given, "GLIMMON.TMP");
  double megabytes = static_cast<double>(fs::file_size("GLIMMON.TMP")) / 1e6;

  QuietDisplay display;
  NoKeys keys;
  Console console(display, keys);
  Interpreter interpreter;
  FixedClock clock("03-15-1994", "14:05:09");
  Printer printer(OpenPrinterPort(scratch + "/printer.out"));
  RecordingSpeaker speaker;
  Machine machine{console, interpreter, clock, printer, speaker};
  ConsoleProgress progress(console);
  Glimmon g(machine, progress);
  g.DriveSpec = "C:";
  g.BranchTable.Create(1, 1);
  int failures = 0;
  ArmRecovery([&failures](int, int) {
    ++failures;
    return RecoveryAction::Skip;
  });

  auto start = std::chrono::steady_clock::now();
  {
    ListingBuilder builder(g);
    GrowingFile file(kWorkFile);
    file.ReadRest([&](std::string_view lines) { builder.Lines(lines); });
    builder.Finish();
  }
  auto tree_start = std::chrono::steady_clock::now();
  ParseListing(g);
  auto end = std::chrono::steady_clock::now();
  double seconds = std::chrono::duration<double>(end - start).count();
  double tree_seconds = std::chrono::duration<double>(end - tree_start).count();
  // What follows the listing in the program besides the tree: the report.
  start = std::chrono::steady_clock::now();
  WriteReport(g);
  double report_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  fs::current_path("/");
  fs::remove_all(scratch);
  std::printf("listing: %.1f MB, %lld directories, longest tree line %lld characters\n", megabytes,
              static_cast<long long>(g.DirectoryCount), static_cast<long long>(g.TreeWidth));
  std::printf("building pass + tree refinement: %.3f s\n", seconds);
  std::printf("  of which the tree passes: %.4f s\n", tree_seconds);
  std::printf("report writer: %.4f s\n", report_seconds);
  std::printf("peak memory (RSS): %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  if (failures) std::printf("failures handed to the recovery: %d\n", failures);
  return failures ? 1 : 0;
}
