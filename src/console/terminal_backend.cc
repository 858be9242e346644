#include "console/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/cp437.h"
#include "base/fd_io.h"
#include "console/key_reader.h"
#include "console/size_notice.h"
#include "console/symbol_output.h"

namespace orvcat {
namespace {

// The PC orders its colours blue, green, red in the low three bits; ANSI orders them red,
// green, blue.
constexpr int kAnsiOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char kEsc = '\x1b';

// Drawing goes to the terminal that gives the keys, even when standard output is elsewhere;
// that descriptor may be open for reading only, so the terminal is opened again by name.
int OpenDrawingDescriptor(int in_fd) {
  char name[256];
  if (ttyname_r(in_fd, name, sizeof name) != 0) return -1;
  return open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// The device of the terminal that fd is open on. /dev/tty has a device number of its own,
// but the kernel tells the terminal behind it; 0 when fd is none.
dev_t TerminalDevice(int fd) {
  unsigned int device = 0;
  if (ioctl(fd, TIOCGDEV, &device) == 0) return static_cast<dev_t>(device);
  struct stat info;
  return fstat(fd, &info) == 0 ? info.st_rdev : 0;
}

bool SameTerminal(int in_fd, int out_fd) {
  if (!isatty(out_fd)) return false;
  const dev_t in_device = TerminalDevice(in_fd);
  return in_device != 0 && in_device == TerminalDevice(out_fd);
}

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// Appends the decimal digits of a small non-negative number (no stdio: this runs in handlers).
size_t FormatNumber(int value, char* to) {
  char digits[12];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < sizeof digits);
  for (size_t i = 0; i < n; ++i) to[i] = digits[n - 1 - i];
  return n;
}

size_t FormatCursorMove(int row, int col, char* to) {
  size_t n = 0;
  to[n++] = kEsc;
  to[n++] = '[';
  n += FormatNumber(row + 1, to + n);
  to[n++] = ';';
  n += FormatNumber(col + 1, to + n);
  to[n++] = 'H';
  return n;
}

// The background's high bit is the PC's blink bit in its default text mode.
size_t FormatColours(uint8_t attr, char* to) {
  const int fg = ((attr & 0x08) ? 90 : 30) + kAnsiOfPcColour[attr & 0x07];
  const int bg = 40 + kAnsiOfPcColour[(attr >> 4) & 0x07];
  size_t n = 0;
  to[n++] = kEsc;
  to[n++] = '[';
  to[n++] = '0';
  to[n++] = ';';
  n += FormatNumber(fg, to + n);
  to[n++] = ';';
  n += FormatNumber(bg, to + n);
  if (attr & 0x80) {
    to[n++] = ';';
    to[n++] = '5';
  }
  to[n++] = 'm';
  return n;
}

class SignalHold {
 public:
  explicit SignalHold(const sigset_t& set) { sigprocmask(SIG_BLOCK, &set, &old_); }
  ~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

TerminalBackend::~TerminalBackend() {
  if (ownDrawFd_) close(drawFd_);
}

bool TerminalBackend::Open(int in_fd, int out_fd, void (*hang_up)(), TerminalOptions options) {
  if (!isatty(in_fd)) return false;
  options_ = options;
  onAlternate_ = 0;
  inFd_ = in_fd;
  outFd_ = out_fd;
  outIsScreen_ = SameTerminal(in_fd, out_fd);
  outIsTerminal_ = outIsScreen_ || isatty(out_fd) == 1;
  drawFd_ = outIsScreen_ ? out_fd : OpenDrawingDescriptor(in_fd);
  // Standard output, when it draws, is not the backend's to close.
  ownDrawFd_ = !outIsScreen_ && drawFd_ >= 0;
  if (drawFd_ < 0) drawFd_ = in_fd;
  // Every handler may restore or redraw. Only the job-control stops stay open, so that a
  // program in the background is stopped before it takes the terminal for its own.
  sigfillset(&held_);
  sigdelset(&held_, SIGTTOU);
  sigdelset(&held_, SIGTTIN);
  OpenKeyReader(keys_, in_fd, kEscapeWaitMs, true);
  hangUp_ = hang_up;
  mode_ = kIdle;
  drawn_ = false;
  return true;
}

DisplayInfo TerminalBackend::Query() {
  return DisplayInfo{1, 0};
}

bool TerminalBackend::Fits(int rows, int cols) {
  int screen_rows = 0;
  int screen_cols = 0;
  return !ScreenSize(&screen_rows, &screen_cols) || (screen_rows >= rows && screen_cols >= cols);
}

bool TerminalBackend::ScreenSize(int* rows, int* cols) {
  winsize size{};
  if (ioctl(inFd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  *rows = size.ws_row;
  *cols = size.ws_col;
  return true;
}

void TerminalBackend::EnterRaw() {
  if (mode_ == kIdle && tcgetattr(inFd_, &found_) == 0) {
    raw_ = found_;
    raw_.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // ISIG stays: Ctrl+C and Ctrl+Z act through their signals. Ctrl+\ is a character, as
    // on the PC keyboard, rather than a core dump with the terminal left raw.
    raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw_.c_cflag |= CS8;
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    raw_.c_cc[VQUIT] = _POSIX_VDISABLE;
  }
  tcsetattr(inFd_, TCSANOW, &raw_);
  mode_ = kRaw;
}

void TerminalBackend::LeaveRaw() {
  // A wrapper shell may have taken the terminal back before a stop handler runs here; with
  // SIGTTOU held the mode is handed back from the background too, instead of the program
  // stopping with the terminal raw.
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  SignalHold held(ttou);
  if (drawn_) WriteAll(drawFd_, restore_, restoreLen_);
  onAlternate_ = 0;
  tcsetattr(inFd_, TCSANOW, &found_);
}

void TerminalBackend::Emit(const char* bytes, size_t n) {
  if (outLen_ + n > sizeof out_) Flush();
  for (size_t i = 0; i < n; ++i) out_[outLen_++] = bytes[i];
}

void TerminalBackend::Flush() {
  WriteAll(drawFd_, out_, outLen_);
  outLen_ = 0;
}

void TerminalBackend::EmitCursorMove(int row, int col) {
  char move[16];
  Emit(move, FormatCursorMove(row, col, move));
  penRow_ = row;
  penCol_ = col;
}

void TerminalBackend::EmitCell(int row, int col) {
  const Cell& cell = shadow_[row][col];
  if (penRow_ != row || penCol_ != col) EmitCursorMove(row, col);
  if (penAttr_ != cell.attr) {
    char colours[16];
    Emit(colours, FormatColours(cell.attr, colours));
    penAttr_ = cell.attr;
  }
  const Cp437Symbol& symbol = Cp437SymbolOf(cell.ch);
  Emit(symbol.bytes, symbol.length);
  // At the last column a terminal either waits to wrap or scrolls; the next cell moves anew.
  if (col + 1 < shadowCols_) {
    penCol_ = col + 1;
  } else {
    penRow_ = -1;
  }
}

void TerminalBackend::ComposeCursor() {
  if (penRow_ != cursorRow_ || penCol_ != cursorCol_) {
    EmitCursorMove(cursorRow_, cursorCol_);
  }
}

void TerminalBackend::ComposeFull() {
  // The window stands at the top left; the rest of a larger screen is cleared around it.
  static constexpr char kClear[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h";
  outLen_ = 0;
  ComposeEnter();
  Emit(kClear, sizeof kClear - 1);
  penRow_ = 0;
  penCol_ = 0;
  penAttr_ = -1;
  for (int row = 0; row < shadowRows_; ++row) {
    for (int col = 0; col < shadowCols_; ++col) EmitCell(row, col);
  }
  ComposeCursor();
}

void TerminalBackend::ComposeScreen() {
  int rows = 0;
  int cols = 0;
  tooSmall_ = ScreenSize(&rows, &cols) && (rows < shadowRows_ || cols < shadowCols_);
  if (!tooSmall_) {
    ComposeFull();
    return;
  }
  // The window would be cut and scrolled; one line in the terminal's own colours, as wide as
  // the terminal at most, says why it is not shown, until a resize makes room again.
  static constexpr char kClear[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h";
  outLen_ = 0;
  ComposeEnter();
  Emit(kClear, sizeof kClear - 1);
  char notice[kSizeNoticeCapacity];
  Emit(notice, ComposeSizeNotice(options_.programName, cols, rows, notice));
  penRow_ = -1;
  penAttr_ = -1;
}

void TerminalBackend::CopyToShadow(const Window& window) {
  for (int row = 0; row < shadowRows_; ++row) {
    for (int col = 0; col < shadowCols_; ++col) shadow_[row][col] = window.cells[row][col];
  }
}

bool TerminalBackend::ComposeChanges(const Window& window) {
  // The terminal's pen is taken as unknown: a handler may have drawn since the last write.
  penRow_ = -1;
  penAttr_ = -1;
  bool changed = false;
  for (int row = 0; row < shadowRows_; ++row) {
    for (int col = 0; col < shadowCols_; ++col) {
      const Cell& cell = window.cells[row][col];
      Cell& shown = shadow_[row][col];
      if (shown.ch == cell.ch && shown.attr == cell.attr) continue;
      shown = cell;
      EmitCell(row, col);
      changed = true;
    }
  }
  return changed;
}

void TerminalBackend::ComposeEnter() {
  // Entered once: entering again would save the alternate screen's cursor over the one the
  // terminal's own screen gets back.
  if (!options_.alternateScreen || onAlternate_) return;
  static constexpr char kEnter[] = "\x1b[?1049h";
  Emit(kEnter, sizeof kEnter - 1);
  onAlternate_ = 1;
}

void TerminalBackend::ComposeRestore() {
  // CAN first: a stop may cut a write in the middle of a sequence, and CAN ends it.
  static constexpr char kReset[] = "\x18\x1b[0m\x1b[?25h";
  size_t n = 0;
  for (size_t i = 0; i + 1 < sizeof kReset; ++i) restore_[n++] = kReset[i];
  if (options_.alternateScreen) {
    // The terminal's own screen comes back with its own cursor: no move is needed.
    static constexpr char kLeave[] = "\x1b[?1049l";
    for (size_t i = 0; i + 1 < sizeof kLeave; ++i) restore_[n++] = kLeave[i];
    restoreLen_ = n;
    return;
  }
  // On a screen too small the cursor stands after the one line shown.
  if (!tooSmall_) n += FormatCursorMove(cursorRow_, 0, restore_ + n);
  restore_[n++] = '\r';
  restore_[n++] = '\n';
  restoreLen_ = n;
}

void TerminalBackend::Show(const Window& window) {
  {
    SignalHold held(held_);
    if (mode_ == kClosed || mode_ == kSuspended) return;
    if (mode_ == kIdle) EnterRaw();
    const int rows = Clamp(window.rows, 1, kWindowMaxRows);
    const int cols = Clamp(window.cols, 1, kWindowMaxCols);
    const int cursor_row = Clamp(window.cursorRow, 0, rows - 1);
    const int cursor_col = Clamp(window.cursorCol, 0, cols - 1);
    const bool cursor_moved = cursor_row != cursorRow_ || cursor_col != cursorCol_;
    cursorRow_ = cursor_row;
    cursorCol_ = cursor_col;
    outLen_ = 0;
    if (!drawn_ || rows != shadowRows_ || cols != shadowCols_) {
      shadowRows_ = rows;
      shadowCols_ = cols;
      CopyToShadow(window);
      ComposeScreen();
      drawn_ = true;
    } else if (tooSmall_) {
      // Nothing is drawn on a screen too small; the redraw when it fits shows the changes.
      CopyToShadow(window);
    } else if (ComposeChanges(window) || cursor_moved) {
      ComposeCursor();
    }
    ComposeRestore();
  }
  WriteComposed();
}

void TerminalBackend::WriteComposed() {
  for (;;) {
    writing_ = 1;
    Flush();
    SignalHold held(held_);
    writing_ = 0;
    if (!redrawAsked_ || mode_ != kRaw) return;
    redrawAsked_ = 0;
    ComposeScreen();
    ComposeRestore();
  }
}

void TerminalBackend::Redraw() {
  if (mode_ != kRaw || !drawn_) return;
  if (writing_) {
    redrawAsked_ = 1;
    return;
  }
  SignalHold held(held_);
  ComposeScreen();
  ComposeRestore();
  Flush();
}

bool TerminalBackend::FollowResizes() {
  if (wakeWriteFd_ >= 0) return true;
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  WakeKeyReaderOn(keys_, ends[0]);
  wakeWriteFd_ = ends[1];
  return true;
}

void TerminalBackend::Resized() {
  // A full pipe already holds a wake-up; the byte that does not fit is not needed.
  if (wakeWriteFd_ >= 0) {
    const char wake = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWriteFd_, &wake, 1);
  }
  Redraw();
}

void TerminalBackend::Restore() {
  SignalHold held(held_);
  if (mode_ == kRaw) LeaveRaw();
  mode_ = kClosed;
}

void TerminalBackend::Suspend() {
  SignalHold held(held_);
  if (mode_ != kRaw) return;
  LeaveRaw();
  mode_ = kSuspended;
}

void TerminalBackend::Resume() {
  {
    SignalHold held(held_);
    if (mode_ != kSuspended && mode_ != kRaw) return;
    tcsetattr(inFd_, TCSANOW, &raw_);
    mode_ = kRaw;
  }
  Redraw();
}

Key TerminalBackend::ReadKey() {
  if (mode_ == kIdle) {
    SignalHold held(held_);
    EnterRaw();
  }
  const Key key = ReadNextKey(keys_);
  if (key.scan == kScanEndOfInput && hangUp_ != nullptr) hangUp_();
  return key;
}

void TerminalBackend::Bell() {
  if (mode_ == kClosed) return;
  WriteAll(drawFd_, "\a", 1);
}

void TerminalBackend::PrintOut(const char* bytes, size_t n) {
  // On the same terminal the print already stands in the window and goes out through Show
  // as symbols, so no byte of it can act as a control sequence.
  if (outIsScreen_) return;
  // Another terminal obeys control bytes as this one would: there too they go as symbols.
  if (outIsTerminal_) {
    WriteScreenSymbols(outFd_, bytes, n);
  } else {
    WriteAll(outFd_, bytes, n);
  }
}

}  // namespace orvcat
