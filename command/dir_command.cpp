#include "command/dir_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "command/descriptors.h"
#include "command/dir_path.h"
#include "command/drives.h"
#include "command/listing_lines.h"
#include "command/listing.h"
#include "command/output.h"
#include "command/pager.h"
#include "command/status.h"
#include "command/volume.h"
#include "command/walk.h"
#include "fd/fd.h"

namespace glimmon::command {
namespace {

// Locales without a collation of their own: names are ordered as DOS
// ordered them instead of by bytes, which puts "Zebra" before "apple".
bool DosOrderLocale() {
  const char* name = std::setlocale(LC_COLLATE, nullptr);
  if (!name) return true;
  std::string n = name;
  return n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0;
}

// The drive letter of the path (C: when it names none), taken off `spec`.
char TakeDrive(std::string_view& spec) {
  char letter = 'C';  // every drive's current directory is its root; C: is current
  if (spec.size() >= 2 && spec[1] == ':') {
    letter = static_cast<char>(spec[0] >= 'a' && spec[0] <= 'z' ? spec[0] - 'a' + 'A' : spec[0]);
    spec.remove_prefix(2);
  }
  return letter;
}

Fd OpenDrive(char letter) {
  if (letter < 'A' || letter > 'Z') return Fd();
  DriveMap drives = SystemDrives();
  if (!drives[letter - 'A']) return Fd();
  const char* path = drives[letter - 'A']->c_str();
  Fd root(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A root that may be searched but not read is still a drive: its
  // listing shows it as unreadable, and paths below it still open.
  if (!root.IsOpen() && errno == EACCES) root.Reset(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
  return root;
}

// The first directory of the walk, holding `dir`; false when it cannot be
// looked at.
bool StartNode(Fd dir, bool drive_root, std::string path, DirNode& start) {
  struct stat st, up;
  if (fstat(dir.Get(), &st) != 0) return false;
  start.drive_root = drive_root;
  start.path = std::move(path);
  start.dev = st.st_dev;
  start.ino = st.st_ino;
  start.mtime = st.st_mtim.tv_sec;
  start.parent_mtime = fstatat(dir.Get(), "..", &up, 0) == 0 ? up.st_mtim.tv_sec : st.st_mtim.tv_sec;
  start.fd = std::move(dir);
  return true;
}

// The lines after the last block: "File not found" when nothing matched
// (status 1), else the totals of /S and the free space.
int WriteTail(const ListingConfig& config, const WalkTotals& totals, uint64_t printed,
              const std::string& start_path, uint64_t free_bytes, Output& out, Pager& page) {
  std::string tail;
  if (!out.Failed() && !config.pattern.MatchesAll() && totals.shown == 0) {
    if (config.format != Format::kBare && printed == 0) {
      AppendHeader(tail, config.drive, start_path);
      tail.append(kEol);
    }
    page.Write(tail);
    out.Flush();
    WriteError("File not found");
    return 1;
  }
  if (config.format != Format::kBare) {
    if (config.options.recurse) {
      tail.append(kEol);
      AppendGrandTotalHeading(tail);
      AppendSummary(tail, totals.files, totals.bytes);
    }
    AppendFree(tail, free_bytes);
    page.Write(tail);
  }
  return 0;
}

// The listing cannot be had under the process's limit of open files, or
// for want of memory (ENOMEM).
int Stopped(int error, Output* out = nullptr) {
  if (out) out->Flush();
  if (error == ENOMEM) {
    WriteError("Insufficient memory");
    return status::kNoMemory;
  }
  WriteError(LimitLine(error));
  return status::kTooFewFiles;
}

}  // namespace

int RunDir(std::string_view arguments, int out_fd) {
  ListingConfig config;
  if (auto error = ParseDirArguments(arguments, config.options)) {
    WriteError(*error);
    return 1;
  }
  const DirOptions& options = config.options;
  config.format = options.bare ? Format::kBare : options.wide ? Format::kWide : Format::kFull;
  config.dos_order = DosOrderLocale();

  // Checked first: short of descriptors, the drive would seem missing or
  // its directories unreadable.
  if (int error = CanOpen(kLeastFree)) return Stopped(error);

  std::string_view spec = options.spec;
  config.drive = TakeDrive(spec);
  Fd root = OpenDrive(config.drive);
  if (!root.IsOpen()) {
    WriteError("Invalid drive specification");
    return 1;
  }
  DirTarget target = ResolveSpec(root.Get(), spec);
  config.pattern = NamePattern(target.pattern);

  Output out(out_fd);
  Pager page(out, out_fd, options.pause);
  if (config.format != Format::kBare) {
    std::string lines;
    Volume volume = ReadVolume(root.Get());
    // A drive mapped to a folder lists that folder, not its file system:
    // the listing, and the report made of it, say which.
    if (auto folder = MappedFolder(config.drive, [](const char* name) { return std::getenv(name); }))
      volume.label = *folder;
    AppendVolumeLines(lines, config.drive, volume);
    lines.append(kEol);
    page.Write(lines);
  }

  NodeHold start(new DirNode);
  std::string start_path;
  Fd dir = OpenPath(root.Get(), target.parts, start_path);
  const uint64_t free_bytes = dir.IsOpen() ? FreeBytes(dir.Get()) : 0;
  if (!dir.IsOpen() || !StartNode(std::move(dir), target.parts.empty(), start_path, *start)) {
    out.Flush();
    WriteError("Path not found");
    return 1;
  }
  config.device = start->dev;
  root.Reset();  // one descriptor more for the walk

  uint64_t printed = 0;
  const bool all = config.pattern.MatchesAll();
  config.threads = WalkThreads();
  WalkTotals totals = Walk(config, std::move(start), config.threads, [&](DirNode& node, bool last) {
    if (!node.error.empty()) {
      out.Flush();
      WriteError(node.error);
      node.error.clear();
    }
    // A directory given in pieces shows all it holds.
    if (config.format == Format::kBare || all || node.shown || node.unreadable) {
      page.Write(node.block);
      if (last && config.format != Format::kBare && options.recurse) page.Write(kEol);
      printed += last;
    }
    return !out.Failed();
  });

  // What was listed stays; without its totals it shows as cut short.
  if (totals.stop_error && !out.Failed()) return Stopped(totals.stop_error, &out);
  int status = WriteTail(config, totals, printed, start_path, free_bytes, out, page);
  out.Flush();
  return out.Failed() ? WriteFailure(out.Error()) : status;
}

}  // namespace glimmon::command
