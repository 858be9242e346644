/*
 * Runs a program on a pseudo-terminal and keeps what it draws in a libvterm screen that tests can
 * query. A reader thread takes bytes off the master side as they come and puts them in unread_
 * under mutex_. Pump moves them into the emulator on the test's own thread, so the screen, output_
 * and the fields set by the callbacks need no lock. The cell queries therefore show the state of
 * the last feeding, not of this moment. Start gives up the terminal side, which lets the end of
 * output be seen, and WaitForExit reaps the program.
 */
#include "support/pty_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orvcat::testing {
namespace {

// A terminal that reports no size still needs an emulator of some size to draw on.
constexpr int kUnsizedRows = 25;
constexpr int kUnsizedCols = 80;

using Clock = std::chrono::steady_clock;

// Never negative, so it can be passed on as a timeout. The cast cuts fractions: 0.9 ms left counts
// as 0 and ends the wait.
int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

int PaletteIndex(const VTermColor& colour, bool foreground) {
  // libvterm marks a default colour by a flag beside the colour's type, so this comes first; later
  // tests would report an index or -2 for it.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // a direct colour: never sent by the program
}

}  // namespace

// The lead byte takes the top bits, each further byte six more. U+2502 falls in the third range:
// 0x2502 >> 12 is 2, giving E2, then 0x14 gives 94 and 0x02 gives 82.
std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Compared field by field, since a memcmp of the whole struct would also take in padding.
bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The pseudo-terminal gets rows and cols as passed, so 0 by 0 stays unsized for the program while
// the emulator draws on 25 by 80. The reader thread starts last, when the descriptors it polls
// exist.
PtyScreen::PtyScreen(int rows, int cols)
    : rows_(rows > 0 ? rows : kUnsizedRows), cols_(cols > 0 ? cols : kUnsizedCols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master_fd_, &terminal_fd_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // A program started elsewhere by the tests must not inherit the master: while a copy is open,
  // closing ours hangs nothing up.
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
  tcgetattr(terminal_fd_, &mode_before_);
  vterm_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  callbacks_.settermprop = &PtyScreen::OnSetTermProp;
  callbacks_.bell = &PtyScreen::OnBell;
  // libvterm keeps both pointers, so callbacks_ is a member and the object must stay at its
  // address.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // A program may draw on the alternate screen; the screen's own rows come back when it leaves.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  if (pipe(wake_fds_) != 0) throw std::runtime_error("pipe failed");
  reader_ = std::thread([this] { ReadOutput(); });
}

PtyScreen::~PtyScreen() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (terminal_fd_ >= 0) close(terminal_fd_);
  // The reader is joined before its descriptors are closed; otherwise it could poll a number
  // already given to another file.
  StopReader();
  close(wake_fds_[0]);
  close(wake_fds_[1]);
  if (master_fd_ >= 0) close(master_fd_);
  vterm_free(vterm_);
}

void PtyScreen::StopReader() {
  // HangUp and the destructor both come here; the second call finds nothing to join.
  if (!reader_.joinable()) return;
  // The reader ends at the terminal side's close, or when woken: something the test made may
  // still hold the terminal side.
  const char wake = 0;
  (void)!write(wake_fds_[1], &wake, 1);
  reader_.join();
}

int PtyScreen::OnSetTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto* screen = static_cast<PtyScreen*>(self);
  if (prop == VTERM_PROP_TITLE) screen->title_ = value->string;
  if (prop == VTERM_PROP_CURSORVISIBLE) screen->cursor_visible_ = value->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) screen->alt_screen_ = value->boolean != 0;
  return 1;
}

int PtyScreen::OnBell(void* self) {
  ++static_cast<PtyScreen*>(self)->bells_;
  return 1;
}

namespace {

volatile sig_atomic_t stop_asked = 0;

void AskToStop(int) {
  stop_asked = 1;
}

// The job-control shell of Start, in the child: only async-signal-safe calls.
[[noreturn]] void RunAsJob(const char* binary, bool wrapper, char* const* env) {
  struct sigaction ignore {};
  // After the job has taken the terminal this shell is in the background, where its own tcsetpgrp
  // would otherwise stop it with SIGTTOU.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTTOU, &ignore, nullptr);
  const pid_t job = fork();
  if (job < 0) _exit(126);
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    // An ignored signal stays ignored across exec, so the default is put back, but only after
    // tcsetpgrp, which still needs SIGTTOU ignored.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGTTOU, &fallback, nullptr);
    if (wrapper) {
      // The path arrives as $0 and so needs no escaping. The command after it keeps sh waiting as
      // the parent instead of turning into the program.
      execle("/bin/sh", "sh", "-c", "\"$0\"; true", binary, static_cast<char*>(nullptr), env);
    } else {
      execle(binary, binary, static_cast<char*>(nullptr), env);
    }
    _exit(127);
  }
  // Set on both sides because either may run first: the job needs its group to take the terminal,
  // the shell to signal -job.
  setpgid(job, job);
  // SIGUSR1 (ShellStopsTheJob) interrupts the wait below.
  struct sigaction ask {};
  // sa_flags is 0, without SA_RESTART, so waitpid returns EINTR instead of going on by itself.
  ask.sa_handler = AskToStop;
  sigaction(SIGUSR1, &ask, nullptr);
  for (;;) {
    int raw = 0;
    const pid_t got = waitpid(job, &raw, WUNTRACED);
    if (got < 0 && errno == EINTR && stop_asked) {
      stop_asked = 0;
      tcsetpgrp(STDIN_FILENO, getpgrp());
      kill(-job, SIGTSTP);
      continue;
    }
    if (got != job) _exit(126);
    if (WIFEXITED(raw)) _exit(WEXITSTATUS(raw));
    // The shell exits normally with this number: a job ended by SIGTERM gives 128 + 15 = 143, and
    // EndSignal stays 0.
    if (WIFSIGNALED(raw)) _exit(128 + WTERMSIG(raw));
    tcsetpgrp(STDIN_FILENO, getpgrp());
    (void)!write(STDOUT_FILENO, kStoppedMark, sizeof kStoppedMark - 1);
    char line[64];
    (void)!read(STDIN_FILENO, line, sizeof line);
    // The terminal goes back before SIGCONT, or the job could wake in the background and be
    // stopped again when it uses the terminal.
    tcsetpgrp(STDIN_FILENO, job);
    kill(-job, SIGCONT);
  }
}

}  // namespace

// False only when fork fails. Later failures show as the exit status: 126 when the terminal or dir
// could not be set up, 127 when exec failed. The terminal side is used up here, so an object
// starts one program.
bool PtyScreen::Start(const std::string& binary, const std::string& dir,
                      const StartOptions& options) {
  // The child of a threaded process may only make async-signal-safe calls before exec, so
  // everything it needs is made here.
  std::vector<std::string> env_strings{"TERM=xterm"};
  for (char** e = environ; *e != nullptr; ++e) {
    // The inherited TERM is dropped, so the output does not depend on the terminal the tests run
    // in.
    if (std::strncmp(*e, "TERM=", 5) != 0) env_strings.emplace_back(*e);
  }
  std::vector<char*> env;
  // Pointers are taken once env_strings is complete, as growing it could move the strings.
  for (std::string& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> arg_strings{binary};
  arg_strings.insert(arg_strings.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(master_fd_);
    // Starts a new session with this as its controlling terminal, which job control and the
    // hang-up rely on, and puts it on descriptors 0 to 2.
    if (login_tty(terminal_fd_) != 0) _exit(126);
    if (chdir(dir.c_str()) != 0) _exit(126);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // The flag belongs to the open file that descriptors 0 to 2 share, so output becomes
    // non-blocking too.
    if (options.nonBlocking)
      fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    if (options.closeStdout) close(STDOUT_FILENO);
    if (options.ignoreHangUp) signal(SIGHUP, SIG_IGN);
    if (options.jobControl) RunAsJob(binary.c_str(), options.wrapperShell, env.data());
    execve(binary.c_str(), argv.data(), env.data());
    _exit(127);
  }
  // Only the program holds the terminal side now, so its end reads as the end of output.
  close(terminal_fd_);
  terminal_fd_ = -1;
  child_ = pid;
  return true;
}

void PtyScreen::Type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void PtyScreen::Signal(int sig) {
  // child_ is -1 before Start and after WaitForExit, and kill with -1 would signal every process
  // it may. With jobControl the signal goes to the shell, not to the job.
  if (child_ > 0) kill(child_, sig);
}

void PtyScreen::ShellStopsTheJob() {
  // Relies on the handler set in RunAsJob; SIGUSR1 ends a process that has none.
  if (child_ > 0) kill(child_, SIGUSR1);
}

void PtyScreen::HangUp() {
  // Once the reader is joined nothing adds to unread_, so the feeding below is the last one and
  // Pump returns false from then on.
  StopReader();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    output_ += unread_;
    vterm_input_write(vterm_, unread_.data(), unread_.size());
    unread_.clear();
    ended_ = true;
  }
  closed_ = true;
  close(master_fd_);
  master_fd_ = -1;
}

void PtyScreen::Resize(int rows, int cols) {
  // Output that has already arrived was drawn for the old size and must be fed before the emulator
  // changes.
  Pump(0);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_fd_, TIOCSWINSZ, &size);
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vterm_, rows, cols);
}

void PtyScreen::ReadOutput() {
  char chunk[4096];
  for (;;) {
    pollfd ready[2] = {{master_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) continue;
    // The wake wins over waiting output, so a terminal that keeps sending cannot delay StopReader.
    if (ready[1].revents != 0) return;
    const ssize_t got = read(master_fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    if (got <= 0) {
      // EIO: every holder of the terminal side has closed it.
      ended_ = true;
      arrived_.notify_all();
      return;
    }
    unread_.append(chunk, static_cast<size_t>(got));
    arrived_.notify_all();
  }
}

// Bytes are swapped out under the lock and fed outside it, so drawing does not hold up the reader.
// A timeout returns true. The end counts only when nothing is left: the call that gets the last
// bytes still returns true, the next one false.
bool PtyScreen::Pump(int timeout_ms) {
  if (closed_) return false;
  std::string fresh;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [&] { return !unread_.empty() || ended_; });
    fresh.swap(unread_);
    if (fresh.empty() && ended_) closed_ = true;
  }
  if (!fresh.empty()) {
    output_ += fresh;
    vterm_input_write(vterm_, fresh.data(), fresh.size());
  }
  return !closed_;
}

// done() is asked before any pumping, so a condition that already holds succeeds even with a
// timeout of 0.
bool PtyScreen::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    const int left = MsLeft(deadline);
    if (left == 0 || !Pump(left)) return done();
  }
  return true;
}

bool PtyScreen::WaitForTextAt(int row, int col, const std::string& utf8, int timeout_ms) {
  return WaitUntil(
      [&] {
        // A character takes at least one byte, so bytes bound the cells. For "é!" three cells are
        // read where two would do, and only the first 3 bytes are compared.
        const int n = static_cast<int>(utf8.size());  // at least the cells needed
        return Text(row, col, std::min(n, cols_ - col)).compare(0, utf8.size(), utf8) == 0;
      },
      timeout_ms);
}

bool PtyScreen::WaitForText(const std::string& utf8, int timeout_ms) {
  return WaitUntil(
      [&] {
        // Each row is searched alone, so text that wraps onto the next row is not found.
        for (int row = 0; row < rows_; ++row) {
          if (Row(row).find(utf8) != std::string::npos) return true;
        }
        return false;
      },
      timeout_ms);
}

// Each arrival starts a new quiet_ms, so a program that keeps writing keeps this waiting.
void PtyScreen::Drain(int quiet_ms) {
  for (;;) {
    const size_t before = output_.size();
    if (!Pump(quiet_ms) || output_.size() == before) return;
  }
}

int PtyScreen::WaitForExit(int timeout_ms) {
  if (child_ <= 0) return status_;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Reading goes on until the terminal side is closed. If another process holds it open, this
  // lasts to the deadline, and the waitpid below still gets the status.
  while (Pump(MsLeft(deadline)) && MsLeft(deadline) > 0) {
  }
  int raw = 0;
  pid_t got = waitpid(child_, &raw, WNOHANG);
  while (got == 0 && MsLeft(deadline) > 0) {
    // Output can end shortly before the process can be reaped, so waitpid is tried again every 5
    // ms.
    poll(nullptr, 0, 5);
    got = waitpid(child_, &raw, WNOHANG);
  }
  if (got != child_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
    return -1;
  }
  // Once reaped, the id may be reused, so Signal and the destructor must not see it.
  child_ = -1;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  end_signal_ = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  return status_;
}

uint32_t PtyScreen::CharAt(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  // Only the cell's first code point is given; combining marks are left out.
  return cell.chars[0] == 0 ? ' ' : cell.chars[0];
}

std::string PtyScreen::Text(int row, int col, int n) const {
  std::string text;
  for (int c = col; c < col + n && c < cols_; ++c) text += Utf8(CharAt(row, c));
  return text;
}

CellColours PtyScreen::ColoursAt(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  return CellColours{PaletteIndex(cell.fg, true), PaletteIndex(cell.bg, false)};
}

bool PtyScreen::ReverseAt(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  // Reverse is kept apart from the colours: ColoursAt returns them unswapped.
  return cell.attrs.reverse != 0;
}

ScreenPos PtyScreen::Cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return ScreenPos{pos.row, pos.col};
}

std::string PtyScreen::Dump() const {
  std::string dump;
  for (int row = 0; row < rows_; ++row) {
    std::string line = Row(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    dump += line + "\n";
  }
  return dump;
}

termios PtyScreen::ModeNow() const {
  termios mode{};
  // After Start only the master is left, and on Linux it answers with the terminal side's mode.
  tcgetattr(terminal_fd_ >= 0 ? terminal_fd_ : master_fd_, &mode);
  return mode;
}

}  // namespace orvcat::testing
