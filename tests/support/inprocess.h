// In-process harness: the program's stages on a machine with scripted keys,
// a null display, a fixed clock, a file printer and a recording speaker, in
// a temporary working directory of its own.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "flow/console_progress.h"
#include "flow/flow.h"
#include "model/glimmon.h"

namespace glimmon::testing {

// A fresh directory that is the working directory while the object lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  // Writes a file (bytes as given) below the directory.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_, previous_;
};

class NullDisplay : public Display {
 public:
  void Show(const Screen&, bool) override {}
  void Bell() override { ++bells; }
  int bells = 0;
};

// Keys typed in advance. Waiting never sleeps: the harness's time stands
// still, so a 5-second pause costs nothing. When the script runs out and the
// program keeps polling, the run is abandoned with ScriptExhausted.
class ScriptedKeys : public KeySource {
 public:
  void Type(const std::string& text);  // each byte one key
  void Press(const Key& key) { keys_.push_back(key); }
  void Enter() { Press("\r"); }
  void Esc() { Press("\x1b"); }
  // Runs `action` when the program's reading reaches this point of the
  // script, before the key after it is read: to change the world between
  // two keys (attach a printer reader, look at the screen).
  void Do(std::function<void()> action);
  Key Next(int wait_ms) override;
  bool Waiting(int wait_ms) override;
  bool Empty() const { return keys_.empty(); }
  long waited_ms = 0;  // time the program spent waiting for keys

 private:
  void RunActions();

  std::deque<Key> keys_;
  // Actions, each with the number of keys that go before it.
  std::deque<std::pair<size_t, std::function<void()>>> actions_;
  size_t taken_ = 0;  // keys taken so far
  int idle_polls_ = 0;
};

struct ScriptExhausted {};

// A printer port that follows a script: each send takes the next answer,
// 0 (the bytes are taken) or an error number (the send fails with it);
// once the script is over every send is taken. It records what it took.
class ScriptedPort : public PrinterPort {
 public:
  struct Record {
    std::string taken;
    int sends = 0, jobs = 0;
  };
  ScriptedPort(std::vector<int> answers, Record& record) : answers_(std::move(answers)), record_(record) {}
  void Send(std::string_view bytes) override;
  void EndJob() override { ++record_.jobs; }

 private:
  std::vector<int> answers_;
  size_t next_ = 0;
  Record& record_;
};

class InProcess {
 public:
  InProcess();
  // The printer bound as GLIMMON_PRINTER binds it: a file or device path
  // (such as /dev/full or a FIFO) or "|command".
  explicit InProcess(const std::string& printer_binding);
  // The printer on a port of the test's own (a ScriptedPort).
  explicit InProcess(std::unique_ptr<PrinterPort> port);
  ~InProcess();

  // Runs `body` with the recovery armed as the main sequence arms it.
  // Returns the exit status when the program ended, -1 when `body` returned,
  // -2 when the key script ran out.
  int Run(const std::function<void(Glimmon&)>& body);

  // A screen row as text (code page 437 bytes), trailing blanks removed.
  std::string Row(int row) const;
  const Cell& At(int row, int col) const { return console.screen().At(row, col); }
  std::string PrinterOutput() const;

  TempDir dir;
  NullDisplay display;
  ScriptedKeys keys;
  Console console{display, keys};
  Interpreter interpreter;
  FixedClock clock{"03-15-1994", "14:05:09"};
  Printer printer;
  RecordingSpeaker speaker;
  Machine machine{console, interpreter, clock, printer, speaker};
  ConsoleProgress progress{console};
  Glimmon g{machine, progress};
};

}  // namespace glimmon::testing
