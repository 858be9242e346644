// The console backend on a terminal: raw keys, the window drawn in PC symbols.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>

#include "console/console.h"
#include "console/key_reader.h"

namespace orvcat {

// Room for one full redraw: each cell may need a cursor move, a colour change and a
// three-byte symbol.
inline constexpr size_t kTerminalOutputCapacity = kWindowMaxRows * kWindowMaxCols * 32 + 256;
inline constexpr size_t kTerminalRestoreCapacity = 32;
// How long a lone Esc waits for the rest of a key sequence.
inline constexpr int kEscapeWaitMs = 50;

// How a program uses the terminal.
struct TerminalOptions {
  // The name the too-small notice gives (at most kSizeNoticeProgramMax bytes are shown).
  const char* programName = "orvcat";
  // Draw on the terminal's alternate screen, entered at the first draw and left on every way
  // out, so the screen shows again what it showed before; otherwise the last screen stays.
  bool alternateScreen = false;
};

// The console on a terminal: raw keys without echo, the window drawn with PC symbols and
// colours, standard output shown in the window when it is the same terminal (also through
// /dev/tty), and written as the screen's symbols when it is another terminal.
// Restore, Suspend, Resume and Redraw are async-signal-safe: a signal handler may call them
// whenever it interrupts anything but themselves. Show holds the signals off while it
// changes its state, never while it waits for the terminal to take bytes.
class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend() = default;
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Takes in_fd, a terminal, for keys and the screen, out_fd for standard output. False,
  // with nothing changed, when in_fd is not a terminal. The terminal's mode is taken at the
  // first Show, so a screen that never shows is never touched. hang_up, when given, is called
  // instead of reporting the end of the keys: a terminal whose keyboard ends or fails has gone
  // away, and that is never an answer. It must not return.
  bool Open(int in_fd, int out_fd, void (*hang_up)() = nullptr, TerminalOptions options = {});
  // True when standard output is the terminal that shows the window.
  bool PrintsOnScreen() const { return outIsScreen_; }
  // The signals whose handlers use this backend; it holds them off while it changes state.
  const sigset_t& HeldSignals() const { return held_; }

  DisplayInfo Query() override;
  // A terminal that reports no size fits.
  bool Fits(int rows, int cols) override;
  // The size the terminal reports (async-signal-safe).
  bool ScreenSize(int* rows, int* cols) override;
  void Show(const Window& window) override;
  Key ReadKey() override;
  void Bell() override;
  void PrintOut(const char* bytes, size_t n) override;
  // Resets the colours, shows the cursor at column 0 of the row below the console cursor and
  // puts back the terminal's mode as found; the screen stays. On the alternate screen it
  // leaves that screen instead, the terminal's own screen and cursor back. Later calls do
  // nothing.
  void Restore() override;

  // Hands the terminal back as Restore does, for a stop that Resume ends.
  void Suspend();
  // After a stop: raw mode again and the last screen drawn whole.
  void Resume();
  // Draws the last screen again whole, if anything was drawn. On a screen now smaller than the
  // window it shows instead one line, in the terminal's colours, that says the size needed and
  // the size it has, and draws nothing else until a redraw finds room again.
  void Redraw();
  // From now on ReadKey returns kResizeKey after each Resized, so that the program can draw its
  // window anew at the screen's new size. False when it cannot (no pipe to wake the keys).
  bool FollowResizes();
  // The screen changed its size: the last screen drawn again, as Redraw, and the keys woken when
  // the program follows resizes.
  void Resized();

 private:
  enum Mode : int { kIdle, kRaw, kSuspended, kClosed };

  void EnterRaw();
  void LeaveRaw();
  void ComposeFull();
  // The whole screen, or the too-small line when the screen cannot hold the window.
  void ComposeScreen();
  void CopyToShadow(const Window& window);
  // Draws the cells of window that differ from the shadow; true when there were any.
  bool ComposeChanges(const Window& window);
  void ComposeCursor();
  void ComposeRestore();
  // Enters the alternate screen, when the program draws there, before a whole screen.
  void ComposeEnter();
  void Emit(const char* bytes, size_t n);
  void EmitCell(int row, int col);
  void EmitCursorMove(int row, int col);
  void Flush();
  // Writes what was composed with the held signals let in, then any redraw they asked for.
  void WriteComposed();

  int inFd_ = -1;
  int drawFd_ = -1;
  bool ownDrawFd_ = false;
  int outFd_ = -1;
  bool outIsScreen_ = false;
  bool outIsTerminal_ = false;  // the screen or another terminal
  sigset_t held_{};
  termios found_{};
  termios raw_{};
  volatile sig_atomic_t mode_ = kIdle;
  // While out_ goes to the terminal a handler must not compose into it; it asks for a redraw.
  volatile sig_atomic_t writing_ = 0;
  volatile sig_atomic_t redrawAsked_ = 0;

  // What the terminal shows: the last window drawn.
  Cell shadow_[kWindowMaxRows][kWindowMaxCols]{};
  int shadowRows_ = 0;
  int shadowCols_ = 0;
  int cursorRow_ = 0;
  int cursorCol_ = 0;
  bool drawn_ = false;
  bool tooSmall_ = false;
  TerminalOptions options_{};
  // Whether the terminal shows the alternate screen: entered at a whole screen, left by the
  // restore bytes.
  volatile sig_atomic_t onAlternate_ = 0;

  // Where the terminal's own cursor and colours stand while a write is composed (-1: unknown).
  int penRow_ = -1;
  int penCol_ = -1;
  int penAttr_ = -1;
  char out_[kTerminalOutputCapacity];
  size_t outLen_ = 0;
  char restore_[kTerminalRestoreCapacity];
  size_t restoreLen_ = 0;

  KeyReader keys_{};
  int wakeWriteFd_ = -1;
  void (*hangUp_)() = nullptr;
};

}  // namespace orvcat
