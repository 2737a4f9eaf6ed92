// Reads a text file while another process writes it: the lines complete so
// far, then, once the writer has ended, the rest. The file is only opened
// when it is a regular file of this user (never through a link, never a
// FIFO or a device); until then it reads as nothing yet.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "fd/fd.h"
#include "platform/files.h"

namespace glimmon {

class GrowingFile {
 public:
  // Whole lines, each with its line end, as many as one read brought:
  // a reader splits them with NextLine, with no call per line between.
  using BlockSink = std::function<void(std::string_view)>;
  explicit GrowingFile(std::string name) : name_(std::move(name)) {}
  ~GrowingFile();
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;

  // Hands the lines completed since the last call to `sink` (one step).
  void ReadLines(const BlockSink& sink);
  // The writer has ended: the rest, a last line without a line end too.
  void ReadRest(const BlockSink& sink);
  // Starts again from nothing (a new writer, a new file).
  void Restart();
  // A descriptor that turns readable when the file may have grown, once it
  // is open (-1 before, or where the system offers none): a reader that
  // waits on it keeps up with the writer instead of catching up at the end.
  // ReadLines takes its news.
  int GrowthFd() const { return growth_.Get(); }

 private:
  // False while there is nothing to open yet; `last` once the writer has
  // ended, when the file must open now or never.
  bool Open(bool last);
  void Read(const BlockSink& sink, bool last);
  void MakeRoom();
  void WatchGrowth();
  void TakeNews();

  std::string name_;
  Fd fd_;
  Fd growth_;  // inotify on the open file
  // Read, not yet handed on: [begin_, end_) of buffer_.
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0, begin_ = 0, end_ = 0;
  bool refused_ = false;
};

}  // namespace glimmon
