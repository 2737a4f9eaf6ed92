// Text files in CR LF lines, in the current directory unless a path is given.
// Every operation is one step: a failure goes to the recovery, and a skipped
// step leaves its result as it was.
//
// The folder may be shared, so a name is never followed: a symbolic link,
// FIFO, device or directory of that name fails at the opening (75) and is
// left as it is; nothing waits on what the name leads to.
//
// The system calls go through Files() (file_port.h), so that tests can make
// any of them fail.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace glimmon {

// The file a name led to when this run wrote it: whatever has been put in
// its place since is another file.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  bool Known() const { return inode != 0; }
};

// The first line of `block`, without its line end, taken off it: LF ends a
// line, a CR before it is dropped, and a last line may have no line end.
// TextReader splits a file so, and a growing file's blocks are split alike.
inline std::string_view NextLine(std::string_view& block) {
  const void* lf = std::memchr(block.data(), '\n', block.size());
  const size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - block.data()) : block.size();
  std::string_view line = block.substr(0, length);
  block.remove_prefix(lf ? length + 1 : length);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

class TextReader {
 public:
  // Opens `name` for reading (one step); only a regular file opens, and,
  // when `expected` is known, only that file. When the opening is skipped
  // the reader stays closed and reads as an empty file.
  explicit TextReader(std::string name, FileIdentity expected = {});
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // True at the end of the file, and for a reader that is not open or whose
  // failed read was skipped: a read loop always comes to an end. A failed
  // read that is retried goes on where it failed.
  bool AtEnd();
  // Reads one line, of any length, without its CR LF (one step). Past the
  // end it raises "input past end"; when skipped, `line` keeps its previous
  // content.
  void ReadLine(std::string& line);
  void Close();

 private:
  bool Fill();

  std::string name_;
  int fd_ = -1;
  bool failed_ = false;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
};

// True when `name` exists (a link counts, whatever it names).
bool FileExists(const std::string& name);

// Writes a file whole or not at all: the text goes to a fresh file beside
// `name`, which Close renames over `name` once everything is written. A
// regular file of that name is replaced; until then it stays as it was.
class TextWriter {
 public:
  // Creates the fresh file for `name` (one step).
  explicit TextWriter(std::string name);
  // A writer that was not closed leaves `name` as it was and removes the
  // fresh file.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Each is one step. After a failed write, Retry writes what it left,
  // once. A failed step that is skipped (the creation, a write, the close
  // or the renaming) abandons the file: `name` stays as it was, the fresh
  // file is removed at once, and every later write and Close does nothing,
  // so a file that cannot be written is reported once, not once a line.
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});
  // Writes out what is buffered, closes, and puts the file in place under
  // its name (one step).
  void Close();
  // True once Close has put the whole file in place.
  bool Written() const { return written_; }
  // The file put in place (unknown unless Written).
  FileIdentity Identity() const { return written_ ? identity_ : FileIdentity{}; }
  // Why the file was abandoned, in words ("No space left on device");
  // empty while it was not.
  const std::string& Failure() const { return failure_; }

 private:
  template <class Body>
  bool Attempt(Body&& body);
  void Add(std::string_view text, std::string_view end);
  void Drain();
  void Abandon();
  void Discard();

  std::string name_;
  std::string temporary_;  // the fresh file while it is written
  int fd_ = -1;
  bool failed_ = false;
  bool written_ = false;
  FileIdentity identity_;
  std::string failure_;
  std::string pending_;
};

// Deletes a file (one step); a missing file raises "file not found".
void DeleteFile(const std::string& name);

// The current folder for a message: its absolute path, or words saying
// that it no longer exists (removed while the program stood in it) or
// that its path cannot be told.
std::string CurrentFolderText();

}  // namespace glimmon
