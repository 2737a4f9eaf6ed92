/*
 * Runs a program on a pseudo-terminal and plays the terminal for it: output read from the master
 * goes through Feed into a libvterm screen, which tests query by row, cell and colour. Nothing is
 * read in the background; new output, stderr text and the exit status arrive only while Pump or
 * Drain runs, so the waiting methods keep calling Pump. Callbacks carry screen changes, bells and
 * resize requests back into the object, and libvterm's own replies and key bytes to the master.
 * Rows and columns count from 1 here but from 0 in libvterm.
 */
#include "tests/support/pty_harness.h"

#include "codepage/cp437.h"
#include "codepage/utf8.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace glimmon::testing {
namespace {

using Clock = std::chrono::steady_clock;

// xterm's sequences for the named keys, by cursor key mode.
struct KeyBytes {
  NamedKey key;
  VTermKey vterm;
  const char* normal;
  const char* application;
};
// Arrows, Home and End change from ESC [ to ESC O in application mode; the other keys send the
// same bytes in both.
constexpr KeyBytes kKeys[] = {
    {NamedKey::kUp, VTERM_KEY_UP, "\x1b[A", "\x1bOA"},
    {NamedKey::kDown, VTERM_KEY_DOWN, "\x1b[B", "\x1bOB"},
    {NamedKey::kRight, VTERM_KEY_RIGHT, "\x1b[C", "\x1bOC"},
    {NamedKey::kLeft, VTERM_KEY_LEFT, "\x1b[D", "\x1bOD"},
    {NamedKey::kHome, VTERM_KEY_HOME, "\x1b[H", "\x1bOH"},
    {NamedKey::kEnd, VTERM_KEY_END, "\x1b[F", "\x1bOF"},
    {NamedKey::kPgUp, VTERM_KEY_PAGEUP, "\x1b[5~", "\x1b[5~"},
    {NamedKey::kPgDn, VTERM_KEY_PAGEDOWN, "\x1b[6~", "\x1b[6~"},
    {NamedKey::kEnter, VTERM_KEY_ENTER, "\r", "\r"},
    {NamedKey::kEsc, VTERM_KEY_ESCAPE, "\x1b", "\x1b"},
};

// The ANSI colour numbers (red first) back to the PC's (blue first).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The master is non-blocking, so a full input queue shows as EAGAIN and is tried again after a
// millisecond. Other errors end the write silently: keys sent after a hang-up are simply lost.
void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      poll(nullptr, 0, 1);
      continue;
    }
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

// The user pointer given at registration is the PtyProgram itself. These functions run inside
// vterm calls, mostly from Feed, so on_change_ may be called in the middle of a chunk of output.
struct PtyCallbacks {
  static int Damage(VTermRect, void* user) {
    auto* self = static_cast<PtyProgram*>(user);
    if (self->on_change_) self->on_change_();
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyProgram*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = value->boolean;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtyProgram*>(user)->bells_;
    return 1;
  }
  // Sequences libvterm does not handle itself; the resize request is one.
  static int Csi(const char* leader, const long args[], int argc, const char* intermed,
                 char command, void* user) {
    auto* self = static_cast<PtyProgram*>(user);
    // Accepts only the request CSI 8 ; rows ; cols t, without leader or intermediate bytes.
    // Returning 0 tells libvterm that the sequence was not handled.
    if (command != 't' || leader || intermed || argc < 3 || CSI_ARG(args[0]) != 8) return 0;
    // A parameter left out stands for the present size: on a 25 by 80 screen, CSI 8;50;t asks for
    // 50 by 80.
    int rows = static_cast<int>(CSI_ARG_OR(args[1], self->options_.rows));
    int cols = static_cast<int>(CSI_ARG_OR(args[2], self->options_.cols));
    self->requested_ = {rows, cols};
    // The request is recorded either way, so a test can also play a terminal that ignores it.
    if (self->options_.obey_resize_requests) self->Resize(rows, cols);
    return 1;
  }
  // Receives what the terminal itself sends, such as answers to queries and the keys of
  // vterm_keyboard_key, and passes it on as the program's input.
  static void Output(const char* bytes, size_t length, void* user) {
    auto* self = static_cast<PtyProgram*>(user);
    if (self->master_ >= 0) WriteAll(self->master_, bytes, length);
  }
};

namespace {
// The entries go by position; null marks events the harness does not follow.
const VTermScreenCallbacks kScreenCallbacks = {
    &PtyCallbacks::Damage, nullptr, nullptr, &PtyCallbacks::TermProp, &PtyCallbacks::Bell, nullptr, nullptr, nullptr};
const VTermParserCallbacks kFallbacks = {nullptr, nullptr, nullptr, &PtyCallbacks::Csi,
                                         nullptr, nullptr, nullptr};
}  // namespace

// Sets up the emulator first, then the child's environment and arguments, and forks last, so the
// screen is ready for the first byte of output. Throws when the pipe or the pty cannot be made.
PtyProgram::PtyProgram(PtyOptions options) : options_(std::move(options)) {
  vt_ = vterm_new(options_.rows, options_.cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtyCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_set_unrecognised_fallbacks(screen_, &kFallbacks, this);
  // Without this libvterm keeps no separate alternate screen buffer.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  // Everything the child needs is built before the fork.
  std::vector<std::string> env_strings;
  auto overridden = [&](std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('='));
    // LINES and COLUMNS from the test's own terminal could override the size of the pty, and TERM
    // comes from the options.
    if (name == "TERM" || name == "LINES" || name == "COLUMNS") return true;
    for (const auto& [n, v] : options_.env)
      if (n == name) return true;
    for (const auto& n : options_.unset)
      if (n == name) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!overridden(*e)) env_strings.emplace_back(*e);
  if (!options_.term.empty()) env_strings.push_back("TERM=" + options_.term);
  for (const auto& [n, v] : options_.env) env_strings.push_back(n + "=" + v);
  std::vector<char*> envp, argv;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = options_.program;
  argv.push_back(program.data());
  for (auto& a : options_.args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int err_pipe[2] = {-1, -1};
  // Close-on-exec applies to the pipe's own descriptors; the copy that dup2 makes as standard
  // error stays open in the program.
  if (options_.capture_stderr && pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.cols);
  // Gives the child the pty as its controlling terminal and as descriptors 0 to 2, with the window
  // size in place before the program starts. The steps below then replace single descriptors.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty: " + std::string(std::strerror(errno)));
  if (pid_ == 0) {
    // Programs killed by crash signals on purpose leave no core files.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (!options_.cwd.empty() && chdir(options_.cwd.c_str()) != 0) _exit(126);
    if (options_.stdin_from_null) {
      int null_fd = open("/dev/null", O_RDONLY);
      if (null_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0) _exit(126);
      close(null_fd);
    }
    if (err_pipe[1] >= 0 && dup2(err_pipe[1], STDERR_FILENO) < 0) _exit(126);
    close_range(3, ~0U, 0);  // nothing but the three, as from a shell
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held this end, the stderr pipe could never report its end.
  if (err_pipe[1] >= 0) close(err_pipe[1]);
  // Stays -1 without capture, which Pump and WaitForExit take as nothing to read.
  stderr_fd_ = err_pipe[0];
  // ReadAll reads until nothing is left, and on a blocking descriptor its last read would hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (stderr_fd_ >= 0) fcntl(stderr_fd_, F_SETFL, fcntl(stderr_fd_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  if (!exited_ && pid_ > 0) {
    // SIGTERM first, so that the program stops the children it runs in
    // groups of their own (SIGKILL would leave them writing into the test's
    // folder); SIGKILL only for a program that does not end by itself.
    kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Pump may reap the child itself; waitpid then returns -1 and the loop ends as well.
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      // Reading on while waiting keeps a program that is blocked on a full pty from missing its
      // chance to end.
      Pump(std::chrono::milliseconds(5));
    }
  }
  if (master_ >= 0) close(master_);
  if (stderr_fd_ >= 0) close(stderr_fd_);
  vterm_free(vt_);
}

void PtyProgram::Feed(const char* bytes, size_t length) {
  output_bytes_ += length;
  vterm_input_write(vt_, bytes, length);
  // Hands over any damage still held back, so on_change_ has heard of the whole chunk before the
  // next read.
  vterm_screen_flush_damage(screen_);
}

// Makes one round: waits up to `wait` for output, empties what is ready, then looks for the exit.
// It returns early when output comes, so callers loop on a deadline of their own.
void PtyProgram::Pump(std::chrono::milliseconds wait) {
  pollfd fds[2];
  int count = 0;
  if (!master_done_) fds[count++] = {master_, POLLIN, 0};
  if (stderr_fd_ >= 0) fds[count++] = {stderr_fd_, POLLIN, 0};
  if (count == 0) {
    // With both streams ended but the program still running, this sleep keeps the waiting loops
    // from spinning.
    poll(nullptr, 0, static_cast<int>(wait.count()));
  } else if (poll(fds, count, static_cast<int>(wait.count())) > 0) {
    for (int i = 0; i < count; ++i)
      if (fds[i].revents) ReadAll(fds[i].fd);
  }
  ReapIfDone();
}

// Empties one descriptor, sending terminal bytes to the emulator and the others to stderr_text_.
// It returns when nothing is waiting or the stream has ended.
void PtyProgram::ReadAll(int fd) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (fd == master_) Feed(buffer, static_cast<size_t>(n));
      else stderr_text_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    // EOF, or EIO once the program and its children closed the pty.
    if (fd == master_) {
      // The master stays open but is no longer polled, so Modes can still ask it; the destructor
      // closes it.
      master_done_ = true;
    } else {
      close(stderr_fd_);
      stderr_fd_ = -1;
    }
    return;
  }
}

// Collects the exit status once. After that exited_ keeps Signal and the destructor from using a
// process number that the system may have given to another process.
void PtyProgram::ReapIfDone() {
  if (exited_ || pid_ <= 0) return;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return;
  exited_ = true;
  if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
}

// Gives -1 while the program runs, else the exit code or 128 plus the signal: SIGKILL (9) reads as
// 137.
int PtyProgram::Status() const {
  if (!exited_) return -1;
  return signal_ ? 128 + signal_ : exit_code_;
}

void PtyProgram::Type(std::string_view bytes) { WriteAll(master_, bytes.data(), bytes.size()); }

void PtyProgram::Press(NamedKey key, CursorKeys mode) {
  for (const auto& k : kKeys) {
    if (k.key != key) continue;
    if (mode == CursorKeys::kAsTerminal) {
      // libvterm picks the sequence by the cursor key mode the program has set and sends it
      // through Output. The other branch sends a fixed form whatever that mode is.
      vterm_keyboard_key(vt_, k.vterm, VTERM_MOD_NONE);
    } else {
      Type(mode == CursorKeys::kNormal ? k.normal : k.application);
    }
    return;
  }
}

void PtyProgram::Signal(int sig) {
  if (!exited_ && pid_ > 0) kill(pid_, sig);
}

// Closing the master hangs up the terminal, and the kernel sends SIGHUP to the session.
// master_done_ is set by hand, as no read will report the end any more.
void PtyProgram::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  master_done_ = true;
}

// Three sizes must agree: options_, which bounds RowText and fills gaps in resize requests, the
// emulator's, and the kernel's, which the program asks for.
void PtyProgram::Resize(int rows, int cols) {
  options_.rows = rows;
  options_.cols = cols;
  vterm_set_size(vt_, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

// Row 0 searches the whole screen, one row at a time, so text that wraps onto the next row is not
// found. RowText drops trailing blanks, so a text ending in a blank matches only when more follows
// it.
bool PtyProgram::WaitForText(std::string_view text, int row, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        if (row > 0) return RowText(row).find(text) != std::string::npos;
        for (int r = 1; r <= options_.rows; ++r)
          if (RowText(r).find(text) != std::string::npos) return true;
        return false;
      },
      timeout);
}

bool PtyProgram::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    // Once the program has ended and its terminal is read out, waiting longer brings no new
    // output. The condition is asked one last time, so `done` may run twice in a row.
    if ((exited_ && master_done_) || Clock::now() >= deadline) return done();
    Pump(std::chrono::milliseconds(20));
  }
}

// A read of the master that finds nothing first moves in what the program
// has written, so ReadAll ends only after everything written before.
void PtyProgram::Drain() {
  if (!master_done_) ReadAll(master_);
  ReapIfDone();
}

// Waits for the exit, then up to two more seconds, shared by both streams, for their ends. The
// limit matters because a child left behind may hold the pty or the pipe open.
int PtyProgram::WaitForExit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!exited_ && Clock::now() < deadline) Pump(std::chrono::milliseconds(20));
  // The program is left running after a timeout; the destructor ends it.
  if (!exited_) return -1;
  // What the program wrote last is still in the pty.
  auto drain_until = Clock::now() + std::chrono::seconds(2);
  while (!master_done_ && Clock::now() < drain_until) Pump(std::chrono::milliseconds(20));
  while (stderr_fd_ >= 0 && Clock::now() < drain_until) Pump(std::chrono::milliseconds(20));
  return Status();
}

// The row as UTF-8, blank cells as spaces and trailing blanks removed; a row off the screen gives
// an empty string.
std::string PtyProgram::RowText(int row) const {
  std::string text;
  if (row < 1 || row > options_.rows) return text;
  for (int c = 1; c <= options_.cols; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide one
    if (cell.chars[0] == 0) {
      text.push_back(' ');
      continue;
    }
    // A cell holds a base character and any combining ones, ended by a zero unless the array is
    // full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) AppendUtf8(text, cell.chars[i]);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// `row` and `col` must lie on the screen. A blank cell gives one space.
std::string PtyProgram::CellText(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  if (cell.chars[0] == 0) return " ";
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) AppendUtf8(text, cell.chars[i]);
  return text;
}

namespace {

// The PC colour nearest to an RGB one, in this terminal's palette.
int NearestPc(const VTermScreen* screen, VTermColor color, int limit) {
  // `color` is a copy, so converting it leaves the caller's cell as it was.
  vterm_screen_convert_color_to_rgb(screen, &color);
  int best = 0;
  long best_distance = LONG_MAX;
  for (int ansi = 0; ansi < limit; ++ansi) {
    VTermColor candidate;
    vterm_color_indexed(&candidate, static_cast<uint8_t>(ansi));
    vterm_screen_convert_color_to_rgb(screen, &candidate);
    long dr = candidate.rgb.red - color.rgb.red, dg = candidate.rgb.green - color.rgb.green,
         db = candidate.rgb.blue - color.rgb.blue;
    long distance = dr * dr + dg * dg + db * db;
    // On a tie the lower ANSI number wins.
    if (distance < best_distance) {
      best_distance = distance;
      // The low three bits are reordered and the bright bit kept: ANSI 9, bright red, becomes 4 +
      // 8 = 12.
      best = kAnsiToPc[ansi & 7] + (ansi & 8);
    }
  }
  return best;
}

// Default colours are tested first, as they stand for the PC's light grey on black whatever the
// palette holds. Palette numbers below `limit` map directly; the rest go by nearest RGB, so a
// bright background, asked for with limit 8, comes out as one of 0 to 7.
int ToPc(const VTermScreen* screen, const VTermColor& color, bool foreground, int limit) {
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&color)) return 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&color)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < limit)
    return kAnsiToPc[color.indexed.idx & 7] + (color.indexed.idx & 8);
  return NearestPc(screen, color, limit);
}

}  // namespace

int PtyProgram::Foreground(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  int pc = ToPc(screen_, cell.fg, true, 16);
  // Terminals with eight colours show the bright ones through bold.
  if (cell.attrs.bold && pc < 8) pc += 8;
  // Reversed cells show their background colour as the text, so bold plays no part there.
  return cell.attrs.reverse ? ToPc(screen_, cell.bg, false, 8) : pc;
}

// In a reversed cell the stored foreground is what shows behind the text, hence the limit of 16;
// bold is not added.
int PtyProgram::Background(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return cell.attrs.reverse ? ToPc(screen_, cell.fg, true, 16) : ToPc(screen_, cell.bg, false, 8);
}

std::pair<int, int> PtyProgram::Cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row + 1, pos.col + 1};
}

// On Linux the master reports the settings of the program's side, so tests can see whether the
// program changed them or put them back. A failed call leaves the structure zeroed.
termios PtyProgram::Modes() const {
  termios modes{};
  tcgetattr(master_, &modes);
  return modes;
}

// Describes the present state for failure messages without reading new output, so it shows the
// screen as of the last Pump or Drain.
std::string PtyProgram::Dump() const {
  std::string out = "screen " + std::to_string(options_.rows) + "x" + std::to_string(options_.cols) +
                    (alt_screen_ ? ", alternate screen" : ", normal screen") +
                    (cursor_visible_ ? ", cursor visible" : ", cursor hidden") + ", cursor at " +
                    std::to_string(Cursor().first) + "," + std::to_string(Cursor().second) +
                    (exited_ ? ", exit status " + std::to_string(Status()) : ", running") + "\n";
  for (int r = 1; r <= options_.rows; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r);
    out += number + RowText(r) + "\n";
  }
  if (!stderr_text_.empty()) out += "stderr: " + stderr_text_;
  return out;
}

// Removes COMSPEC so that an interpreter named in the test's own environment is not passed on. The
// caller still has to set the program to run.
PtyOptions GlimmonOnDrive(const std::string& drive, const std::string& cwd, const std::string& sound) {
  PtyOptions o;
  o.cwd = cwd;
  o.unset = {"COMSPEC"};
  o.env = {{"GLIMMON_DRIVE_C", drive}, {"GLIMMON_SOUND", sound}};
  return o;
}

// Joins 25 rows without line ends, each padded to `cols` characters. With 80 columns and no longer
// row, row 2 starts at character 80. Rows below a smaller screen come out blank.
std::string ScreenText(const PtyProgram& p, int cols) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    std::string r = p.RowText(row);
    // Padded by characters, not bytes: a row holds UTF-8.
    size_t chars = 0;
    // Counts the bytes that start a character: UTF-8 continuation bytes have 10 as their top two
    // bits.
    for (unsigned char c : r) chars += (c & 0xC0) != 0x80;
    text += r + std::string(chars < static_cast<size_t>(cols) ? cols - chars : 0, ' ');
  }
  return text;
}

// Types only after the prompt is on the screen, and returns true once the output question shows,
// with the program waiting for its answer. False means that one of the two texts did not appear in
// time.
bool ScanDriveC(PtyProgram& p) {
  if (!p.WaitForText("To proceed, enter the letter of the drive to be evaluated...")) return false;
  p.Type("c\r");
  return p.WaitForText("Print it to Screen or Printer, or Quit (S,P, or Q)?");
}

}  // namespace glimmon::testing
