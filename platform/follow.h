// Reads a text file while another process writes it: the lines complete so
// far, then, once the writer has ended, the rest. The file is only opened
// when it is a regular file of this user (never through a link, never a
// FIFO or a device); until then it reads as nothing yet.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "fd/fd.h"

namespace glimmon {

class GrowingFile {
 public:
  using LineSink = std::function<void(std::string_view)>;
  explicit GrowingFile(std::string name) : name_(std::move(name)) {}
  ~GrowingFile();
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;

  // Hands each line completed since the last call to `sink`, without its
  // CR LF (one step). Lines are split as TextReader splits them.
  void ReadLines(const LineSink& sink);
  // The writer has ended: the rest, a last line without a line end too.
  void ReadRest(const LineSink& sink);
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
  void Read(const LineSink& sink, bool last);
  void Split(const LineSink& sink, bool rest);
  void WatchGrowth();
  void TakeNews();

  std::string name_;
  Fd fd_;
  Fd growth_;  // inotify on the open file
  std::string pending_;  // read, not yet handed on
  bool refused_ = false;
};

}  // namespace glimmon
