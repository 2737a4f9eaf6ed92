// Runs a program in a pseudo-terminal read through libvterm, for tests that
// meet the program as a user does: type keys, wait for text, read the
// characters and colours of any cell. Rows and columns count from 1.
// Every wait pumps the program's output, so it never blocks on a full pty.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace glimmon::testing {

using namespace std::chrono_literals;

// Generous: tests run in parallel on busy machines.
inline constexpr std::chrono::milliseconds kPtyTimeout = 20s;

struct PtyOptions {
  std::string program = GLIMMON_BINARY;
  std::vector<std::string> args;
  // The child's environment is the test's, with `env` set over it and the
  // names in `unset` removed (LINES and COLUMNS are always removed).
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;
  std::string cwd;                    // empty: the test's own
  std::string term = "xterm-256color";
  int rows = 25, cols = 80;
  bool stdin_from_null = false;       // stdin is /dev/null instead of the pty
  bool capture_stderr = false;        // stderr into Stderr() instead of the pty
  bool obey_resize_requests = false;  // act on "CSI 8;rows;cols t" as xterm may
};

// The keys a user presses, sent as this terminal sends them.
enum class NamedKey { kUp, kDown, kLeft, kRight, kPgUp, kPgDn, kHome, kEnd, kEnter, kEsc };
// How cursor keys are sent: as the terminal's current mode says (libvterm
// follows the program's requests), or forced to one xterm mode.
enum class CursorKeys { kAsTerminal, kNormal, kApplication };

class PtyProgram {
 public:
  explicit PtyProgram(PtyOptions options = {});
  ~PtyProgram();  // kills the program if it still runs
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void Type(std::string_view bytes);
  void Press(NamedKey key, CursorKeys mode = CursorKeys::kAsTerminal);
  void Signal(int sig);
  // Closes the terminal, as when its window is closed: the program gets
  // SIGHUP and reads end of file. Nothing can be typed or read after it.
  void HangUp();
  // Changes the window size; the program gets SIGWINCH.
  void Resize(int rows, int cols);

  // Waits until `text` (UTF-8) is on the screen, on `row` or, with 0, on
  // any row. False after the timeout.
  bool WaitForText(std::string_view text, int row = 0,
                   std::chrono::milliseconds timeout = kPtyTimeout);
  // Waits until `done` holds for what the screen shows. False after the timeout.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPtyTimeout);
  // There is no wait for a fixed time: to show that something did not
  // happen, send a marker key whose effect shows the program read past it.
  // Reads, without waiting, all the program has written so far: once an
  // effect is seen elsewhere (a file it wrote), the screen shows all it
  // drew before that.
  void Drain();
  // Runs `hook` at each change of the screen's cells, while the screen
  // shows the output up to that change and none after it.
  void OnChange(std::function<void()> hook) { on_change_ = std::move(hook); }

  std::string RowText(int row) const;  // UTF-8, trailing blanks removed
  std::string CellText(int row, int col) const;
  // The PC colour (0-15 foreground, 0-7 background) the program meant:
  // resolves vterm's indexed, RGB, default and bold-as-bright colours.
  int Foreground(int row, int col) const;
  int Background(int row, int col) const;
  std::pair<int, int> Cursor() const;  // row, column
  bool CursorVisible() const { return cursor_visible_; }
  bool AltScreen() const { return alt_screen_; }
  int BellCount() const { return bells_; }
  // Bytes the program has written to the terminal so far.
  size_t OutputBytes() const { return output_bytes_; }
  // The last size the program asked for with "CSI 8;rows;cols t", or 0,0.
  std::pair<int, int> RequestedSize() const { return requested_; }

  // Waits for the end. Returns the exit status, 128+signal when killed,
  // or -1 after the timeout. The output written until then is read.
  int WaitForExit(std::chrono::milliseconds timeout = kPtyTimeout);
  bool Exited() const { return exited_; }
  int TermSignal() const { return signal_; }  // 0 unless killed by a signal
  std::string Stderr() const { return stderr_text_; }
  // The pty's modes as the program left them (valid after the exit too).
  termios Modes() const;

  // The screen as text with row numbers, the cursor and the state, for
  // failure messages.
  std::string Dump() const;

 private:
  void Pump(std::chrono::milliseconds wait);
  void ReadAll(int fd);  // until it would block, or its end
  void Feed(const char* bytes, size_t length);
  void ReapIfDone();
  int Status() const;

  friend struct PtyCallbacks;

  PtyOptions options_;
  pid_t pid_ = -1;
  int master_ = -1;
  int stderr_fd_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool exited_ = false;
  bool master_done_ = false;
  int exit_code_ = -1;
  int signal_ = 0;
  int bells_ = 0;
  std::function<void()> on_change_;
  size_t output_bytes_ = 0;
  bool alt_screen_ = false;
  bool cursor_visible_ = true;
  std::pair<int, int> requested_{0, 0};
  std::string stderr_text_;
};

// The screen's rows as one text, each padded to the screen's width, so that
// a message that wraps past the last column reads whole.
std::string ScreenText(const PtyProgram& p, int cols = 80);

// The real glimmon run in `cwd` with drive C: mapped to `drive` through the
// bundled interpreter; its sound bound to `sound` (silent by default).
PtyOptions GlimmonOnDrive(const std::string& drive, const std::string& cwd,
                          const std::string& sound = "off");
// Answers the drive prompt with C and waits for the main menu's prompt.
bool ScanDriveC(PtyProgram& p);

}  // namespace glimmon::testing
