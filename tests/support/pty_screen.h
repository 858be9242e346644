// A program run on a pseudo-terminal, its screen read through a terminal emulator.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace orvcat::testing {

inline constexpr int kPtyTimeoutMs = 5000;
inline constexpr char kStoppedMark[] = "[stopped]";

// A cell's colours as palette indexes (0 to 15); -1 is the terminal's default colour.
struct CellColours {
  int fg;
  int bg;
  bool operator==(const CellColours&) const = default;
};

struct ScreenPos {
  int row;
  int col;
  bool operator==(const ScreenPos&) const = default;
};

// How Start runs the program, beside the terminal as its standard input, output and error.
struct StartOptions {
  // A small shell runs it as its foreground job: when the job stops, the shell takes the
  // terminal, shows kStoppedMark and waits for a line ("fg") before it continues the job in
  // the foreground again.
  bool jobControl = false;
  // With jobControl: the job is `sh -c 'PROGRAM; true'`, a shell without job control of its
  // own, as `bash -c` or `make run` are.
  bool wrapperShell = false;
  bool closeStdout = false;   // standard output closed, as `>&-` leaves it
  bool nonBlocking = false;   // the terminal left with O_NONBLOCK by another program
  bool ignoreHangUp = false;  // SIGHUP ignored, as under nohup
  // The arguments after the program's name (not with jobControl).
  std::vector<std::string> arguments = {};
};

// A pseudo-terminal of a given size whose output a terminal emulator (libvterm) reads, so the
// screen a user would see can be asked cell by cell. Either a program runs on it (Start) or the
// test writes to its terminal side itself (TerminalFd).
class PtyScreen {
 public:
  // rows and cols of 0 make a terminal that reports no size.
  PtyScreen(int rows, int cols);
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Runs binary in dir on the terminal as options say (no core file is written). Returns
  // false when it could not be started.
  bool Start(const std::string& binary, const std::string& dir, const StartOptions& options = {});
  // The terminal side, for a test that drives it in-process; -1 once a program was started.
  int TerminalFd() const { return terminal_fd_; }

  // Sends bytes as the keyboard would.
  void Type(const std::string& bytes);
  // Sends sig to the running program.
  void Signal(int sig);
  // With jobControl: the shell takes the terminal back first and only then stops the job, as a
  // wrapper shell's parent does when the wrapper stops before the program's stop handler ran.
  void ShellStopsTheJob();
  // Closes the terminal's far side, as when a terminal window is closed: the program's
  // terminal is hung up. Output and the mode can no longer be read afterwards.
  void HangUp();
  // Gives the terminal a new size (the program gets SIGWINCH) and the emulator with it.
  void Resize(int rows, int cols);

  // Reads output until done() holds or timeout_ms pass; returns done().
  bool WaitUntil(const std::function<bool()>& done, int timeout_ms = kPtyTimeoutMs);
  // Reads output until utf8 shows at (row, col).
  bool WaitForTextAt(int row, int col, const std::string& utf8, int timeout_ms = kPtyTimeoutMs);
  // Reads output until utf8 shows anywhere on the screen.
  bool WaitForText(const std::string& utf8, int timeout_ms = kPtyTimeoutMs);
  // Reads output until nothing more arrives for quiet_ms.
  void Drain(int quiet_ms = 100);
  // Reads all output until the program ends; its exit status, 128 + the signal that ended it,
  // or -1 when it had not ended within timeout_ms (it is killed then).
  int WaitForExit(int timeout_ms = kPtyTimeoutMs);
  // After WaitForExit: the signal that ended the program, or 0 when it exited.
  int EndSignal() const { return end_signal_; }
  // The started program's process id; -1 before Start.
  pid_t Pid() const { return child_; }

  // The screen as a user sees it.
  uint32_t CharAt(int row, int col) const;
  // The characters of n cells from (row, col), as UTF-8 (an empty cell is a space).
  std::string Text(int row, int col, int n) const;
  std::string Row(int row) const { return Text(row, 0, cols_); }
  CellColours ColoursAt(int row, int col) const;
  bool ReverseAt(int row, int col) const;
  ScreenPos Cursor() const;
  bool CursorVisible() const { return cursor_visible_; }
  // True while the terminal shows its alternate screen.
  bool AltScreen() const { return alt_screen_; }
  const std::string& Title() const { return title_; }
  int Bells() const { return bells_; }
  // Every row, trailing blanks cut, one line each.
  std::string Dump() const;
  // Every byte the program wrote.
  const std::string& Output() const { return output_; }

  // The terminal's mode when it was made and now.
  const termios& ModeBefore() const { return mode_before_; }
  termios ModeNow() const;

  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  // Feeds the emulator what arrived within timeout_ms; false once the terminal side is
  // closed for good and everything was fed.
  bool Pump(int timeout_ms);
  // Ends the reader thread; once only.
  void StopReader();
  // Reads the terminal's output as it comes, so that a writer on the terminal side never
  // waits for the test, even when the test itself is that writer.
  void ReadOutput();
  static int OnSetTermProp(VTermProp prop, VTermValue* value, void* self);
  static int OnBell(void* self);

  int rows_;
  int cols_;
  int master_fd_ = -1;
  int terminal_fd_ = -1;
  pid_t child_ = -1;
  int status_ = -1;
  int end_signal_ = 0;
  int wake_fds_[2] = {-1, -1};
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string unread_;   // read from the terminal, not yet fed to the emulator
  bool ended_ = false;   // the reader saw the terminal side closed
  bool closed_ = false;  // and the emulator has had everything
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  termios mode_before_{};
  std::string output_;
  std::string title_;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  int bells_ = 0;
};

inline void PrintTo(const CellColours& c, std::ostream* os) {
  *os << "{fg " << c.fg << ", bg " << c.bg << "}";
}
inline void PrintTo(const ScreenPos& p, std::ostream* os) {
  *os << "(" << p.row << ", " << p.col << ")";
}

// True when two terminal modes agree in every flag, control character and speed.
bool SameMode(const termios& a, const termios& b);

// The UTF-8 form of a code point.
std::string Utf8(uint32_t code_point);

}  // namespace orvcat::testing
