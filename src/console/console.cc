#include "console/console.h"

#include <cstring>

namespace orvcat {
namespace {

constexpr int kColourMask = 0x0F;

// The screen has one display page, the one the backend reports, and the window can only
// stand at its top left.
bool LocationExists(Console& console, const WindowLocation& location) {
  return location.top == 0 && location.left == 0 &&
         location.display.page == console.backend->Query().page;
}

// The background fills the high four bits and the foreground the low four; a negative colour keeps
// that half of text_attr. For example, 0x1F with foreground -1 and background 4 gives 0x4F.
uint8_t MixAttribute(uint8_t text_attr, int foreground, int background) {
  const int fg = foreground < 0 ? (text_attr & kColourMask) : (foreground & kColourMask);
  const int bg = background < 0 ? (text_attr >> 4) : (background & kColourMask);
  return static_cast<uint8_t>((bg << 4) | fg);
}

// Shows window after a change, unless a screen is being composed.
void ShowChange(Console& console, const Window& window) {
  if (!console.showHeld) console.backend->Show(window);
}

}  // namespace

void OpenConsole(Console& console, ConsoleBackend& backend) {
  console.backend = &backend;
  console.window.rows = 0;
  console.window.cols = 0;
  console.made = false;
  console.current = nullptr;
  console.errorNumber = 0;
  console.showHeld = false;
}

Window* MakeWindow(Console& console, int rows, int cols, uint8_t attr) {
  // The one window's cells are fixed storage; anything larger is as impossible to make as a
  // window without memory.
  if (rows < 1 || rows > kWindowMaxRows || cols < 1 || cols > kWindowMaxCols) {
    console.errorNumber = kErrorNoMemory;
    return nullptr;
  }
  // Every call reuses the same storage, so a window already displayed stays current with its new
  // contents, not shown until a later Show.
  ClearWindow(console.window, rows, cols, attr);
  console.made = true;
  return &console.window;
}

DisplayInfo QueryDisplay(Console& console) {
  return console.backend->Query();
}

Window* DisplayWindow(Console& console, Window* window, const WindowLocation& location) {
  if (window != &console.window || !console.made) {
    console.errorNumber = kErrorNoWindow;
    return nullptr;
  }
  // LocationExists is tested first, so both offsets are 0 when Fits receives the sums. A refusal
  // leaves the previous current window in place.
  if (!LocationExists(console, location) ||
      !console.backend->Fits(location.top + window->rows, location.left + window->cols)) {
    console.errorNumber = kErrorNoFit;
    return nullptr;
  }
  console.current = window;
  console.backend->Show(*window);
  return window;
}

namespace {

// Puts one change into the current window in the mixed attribute and shows it; without a
// window, notes the error and changes nothing. put returns how many cells it changed.
template <typename Put>
int ChangeCurrentWindow(Console& console, int foreground, int background, Put put) {
  Window* window = console.current;
  if (window == nullptr) {
    console.errorNumber = kErrorNoWindow;
    return 0;
  }
  const int changed = put(*window, MixAttribute(window->textAttr, foreground, background));
  ShowChange(console, *window);
  return changed;
}

}  // namespace

int WriteText(Console& console, int row, int col, const char* text, int foreground,
              int background) {
  return ChangeCurrentWindow(console, foreground, background, [&](Window& window, uint8_t attr) {
    return PutText(window, row, col, text, attr);
  });
}

int WriteRowText(Console& console, int row, int col, const char* text, int n, int foreground,
                 int background) {
  return ChangeCurrentWindow(console, foreground, background, [&](Window& window, uint8_t attr) {
    return PutRowBytes(window, row, col, text, n, attr);
  });
}

int WriteRowAttribute(Console& console, int row, int col, int n, int foreground, int background) {
  return ChangeCurrentWindow(console, foreground, background, [&](Window& window, uint8_t attr) {
    return PaintRow(window, row, col, n, attr);
  });
}

void PlaceCursor(Console& console, int row, int col) {
  Window* window = console.current;
  if (window == nullptr) {
    console.errorNumber = kErrorNoWindow;
    return;
  }
  if (row < 0 || row >= window->rows || col < 0 || col >= window->cols) return;
  window->cursorRow = row;
  window->cursorCol = col;
  ShowChange(console, *window);
}

void HoldShow(Console& console) {
  console.showHeld = true;
}

void ReleaseShow(Console& console) {
  console.showHeld = false;
  if (console.current != nullptr) console.backend->Show(*console.current);
}

void SetTextAttribute(Console& console, Window* window, uint8_t attr) {
  if (window != &console.window || !console.made) {
    console.errorNumber = kErrorNoWindow;
    return;
  }
  // No cell changes, so there is nothing to show.
  window->textAttr = attr;
}

// Without a current window the text still reaches PrintOut, and no error is recorded.
void PrintText(Console& console, const char* text) {
  const size_t n = std::strlen(text);
  Window* window = console.current;
  if (window != nullptr) PrintAtCursor(*window, text, static_cast<int>(n));
  console.backend->PrintOut(text, n);
  if (window != nullptr) console.backend->Show(*window);
}

}  // namespace orvcat
