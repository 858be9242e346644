#include "console/console.h"

namespace orvcat {
namespace {

constexpr int kEnter = 13;
constexpr int kCtrlEnter = 10;
constexpr int kCtrlG = 7;
constexpr int kExtended = 0;
constexpr int kLastCode = 255;

bool OnBottomRight(const Window& window) {
  return window.cursorRow == window.rows - 1 && window.cursorCol == window.cols - 1;
}

// Never called on the bottom-right cell: ReadField refuses a character there.
void CursorRight(Window& window) {
  if (++window.cursorCol == window.cols) {
    window.cursorCol = 0;
    ++window.cursorRow;
  }
}

// Stays on the top-left cell, which a stored character can never leave the cursor on.
void CursorLeft(Window& window) {
  if (window.cursorCol > 0) {
    --window.cursorCol;
  } else if (window.cursorRow > 0) {
    --window.cursorRow;
    window.cursorCol = window.cols - 1;
  }
}

void SetCellAtCursor(Window& window, uint8_t ch) {
  window.cells[window.cursorRow][window.cursorCol] = Cell{ch, window.textAttr};
}

}  // namespace

Key ReadField(Console& console, char* buffer, int size) {
  if (size < 1) return Key{kExtended, kScanNone};
  buffer[0] = '\0';
  Window* window = console.current;
  if (window == nullptr) {
    console.errorNumber = kErrorNoWindow;
    return Key{kExtended, kScanNone};
  }
  int stored = 0;
  for (;;) {
    const Key key = console.backend->ReadKey();
    if (key.code == kEnter || key.code == kCtrlEnter || key.code == kExtended) {
      buffer[stored] = '\0';
      return key;
    }
    if (key.code == kCtrlG) {
      console.backend->Bell();
    } else if (key.code == kBackspace) {
      if (stored == 0) {
        console.backend->Bell();
        continue;
      }
      CursorLeft(*window);
      SetCellAtCursor(*window, ' ');
      --stored;
      console.backend->Show(*window);
    } else if (key.code > 0 && key.code <= kLastCode) {
      if (stored == size - 1 || OnBottomRight(*window)) {
        console.backend->Bell();
        continue;
      }
      buffer[stored++] = static_cast<char>(key.code);
      SetCellAtCursor(*window, static_cast<uint8_t>(key.code));
      CursorRight(*window);
      console.backend->Show(*window);
    }
    // A code outside the keyboard's range carries no character and is dropped.
  }
}

}  // namespace orvcat
