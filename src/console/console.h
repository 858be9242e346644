// The console the program draws on: one window, keys and prints, through a backend.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/key.h"
#include "console/window.h"

namespace orvcat {

// The library error numbers the program can meet.
inline constexpr int kErrorNoMemory = 1;
inline constexpr int kErrorNoWindow = 2;  // an operation on a window that was not made or shown
inline constexpr int kErrorNoFit = 5;

struct DisplayInfo {
  int kind;  // 0 monochrome, 1 colour
  int page;  // the active display page
};

struct WindowLocation {
  DisplayInfo display;
  int top;
  int left;
};

// What the console layer needs of the machine: a screen to show the window on, a keyboard,
// a bell and standard output. A headless backend draws nothing.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  virtual DisplayInfo Query() = 0;
  // True when the screen can show rows x cols cells at the top left.
  virtual bool Fits(int rows, int cols) = 0;
  // The screen's size in rows and columns. False, with rows and cols left alone, when the
  // screen reports none.
  virtual bool ScreenSize(int* rows, int* cols) = 0;
  // Brings the screen in line with window (cells and cursor). Called once DisplayWindow
  // succeeds and after every later change of cells or cursor (WriteText, WriteRowText,
  // WriteRowAttribute, PlaceCursor, each echo of ReadField, PrintText after PrintOut; once at
  // ReleaseShow for the changes made while held); never before DisplayWindow succeeded.
  virtual void Show(const Window& window) = 0;
  // Waits for the next key; {0, kScanEndOfInput} once the keys have run out, on every call.
  virtual Key ReadKey() = 0;
  virtual void Bell() = 0;
  // Sends the bytes of one print to standard output and flushes them. The window already
  // shows them at the cursor (PrintAtCursor); a backend that draws on the same terminal as
  // standard output draws them from the cells through Show instead of writing them raw.
  virtual void PrintOut(const char* bytes, size_t n) = 0;
  // Hands the terminal back as it was found; safe to call more than once.
  virtual void Restore() = 0;
};

// The console layer: the one window, the current window and the last error number.
struct Console {
  ConsoleBackend* backend;
  Window window;
  bool made;
  Window* current;
  int errorNumber;
  bool showHeld;  // between HoldShow and ReleaseShow
};

// Starts console on backend with no window.
void OpenConsole(Console& console, ConsoleBackend& backend);

// Creates the window: spaces in attr, cursor home, attr current; nothing shown yet.
// Returns nullptr with errorNumber set when it cannot be made.
Window* MakeWindow(Console& console, int rows, int cols, uint8_t attr);

DisplayInfo QueryDisplay(Console& console);

// Shows window at location and makes it current. Returns nullptr with errorNumber set
// (kErrorNoFit when the screen is too small) when it cannot be shown.
Window* DisplayWindow(Console& console, Window* window, const WindowLocation& location);

// Writes text at (row, col) of the current window; a colour of -1 takes that half from the
// current text attribute. Returns the number of cells written (0 without a window).
int WriteText(Console& console, int row, int col, const char* text, int foreground, int background);

// Writes the n bytes of text at (row, col) of the current window, every byte a character (a NUL
// too), cut at the end of the row; a colour of -1 as in WriteText. Returns the number of cells
// written (0 without a window or outside it).
int WriteRowText(Console& console, int row, int col, const char* text, int n, int foreground,
                 int background);

// Gives n cells from (row, col) of the current window, cut at the end of the row, the colours
// foreground and background (-1 as in WriteText); their characters stay. Returns the number of
// cells changed (0 without a window or outside it).
int WriteRowAttribute(Console& console, int row, int col, int n, int foreground, int background);

void PlaceCursor(Console& console, int row, int col);

// From now on WriteText, WriteRowText, WriteRowAttribute and PlaceCursor change the current
// window without showing it, so that a whole screen is composed and shown at once.
void HoldShow(Console& console);

// Ends HoldShow and shows the current window as it now stands (nothing without one).
void ReleaseShow(Console& console);

void SetTextAttribute(Console& console, Window* window, uint8_t attr);

// Reads a field into buffer (at most size - 1 characters and a NUL) with the key rules of the
// keyboard field input. Returns the key that ended it.
Key ReadField(Console& console, char* buffer, int size);

// Prints text on standard output at the console cursor, flushed at once: the current window
// takes the bytes at its cursor (PrintAtCursor), then PrintOut, then Show.
void PrintText(Console& console, const char* text);

}  // namespace orvcat
