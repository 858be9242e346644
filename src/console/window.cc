#include "console/window.h"

namespace orvcat {
namespace {

constexpr uint8_t kSpace = ' ';

bool Inside(const Window& window, int row, int col) {
  return row >= 0 && row < window.rows && col >= 0 && col < window.cols;
}

// The console scrolls the way the PC teletype output does: the rows move up one and the
// new bottom row is blank in the attribute of the cell the cursor stood on.
void ScrollUp(Window& window, uint8_t fill_attr) {
  for (int row = 1; row < window.rows; ++row) {
    for (int col = 0; col < window.cols; ++col) {
      window.cells[row - 1][col] = window.cells[row][col];
    }
  }
  for (int col = 0; col < window.cols; ++col) {
    window.cells[window.rows - 1][col] = Cell{kSpace, fill_attr};
  }
}

void NextRow(Window& window) {
  const uint8_t fill_attr = window.cells[window.cursorRow][window.cursorCol].attr;
  window.cursorCol = 0;
  if (window.cursorRow + 1 < window.rows) {
    ++window.cursorRow;
  } else {
    ScrollUp(window, fill_attr);
  }
}

}  // namespace

void ClearWindow(Window& window, int rows, int cols, uint8_t attr) {
  // Every later index relies on the size staying within the cell storage.
  window.rows = rows < 0 ? 0 : (rows > kWindowMaxRows ? kWindowMaxRows : rows);
  window.cols = cols < 0 ? 0 : (cols > kWindowMaxCols ? kWindowMaxCols : cols);
  // Only the window's own cells are ever read: a small window leaves the rest of the storage.
  for (int row = 0; row < window.rows; ++row) {
    for (int col = 0; col < window.cols; ++col) window.cells[row][col] = Cell{kSpace, attr};
  }
  window.cursorRow = 0;
  window.cursorCol = 0;
  window.textAttr = attr;
}

int PutText(Window& window, int row, int col, const char* text, uint8_t attr) {
  if (!Inside(window, row, col)) return 0;
  const int first = row * window.cols + col;
  const int end = window.rows * window.cols;
  int written = 0;
  while (text[written] != '\0' && first + written < end) {
    const int at = first + written;
    window.cells[at / window.cols][at % window.cols] =
        Cell{static_cast<uint8_t>(text[written]), attr};
    ++written;
  }
  window.cursorRow = row;
  window.cursorCol = col;
  return written;
}

int PutRowBytes(Window& window, int row, int col, const char* bytes, int n, uint8_t attr) {
  if (!Inside(window, row, col)) return 0;
  const int written = n < window.cols - col ? (n < 0 ? 0 : n) : window.cols - col;
  for (int i = 0; i < written; ++i) {
    window.cells[row][col + i] = Cell{static_cast<uint8_t>(bytes[i]), attr};
  }
  window.cursorRow = row;
  window.cursorCol = col;
  return written;
}

int PaintRow(Window& window, int row, int col, int n, uint8_t attr) {
  if (!Inside(window, row, col)) return 0;
  const int painted = n < window.cols - col ? (n < 0 ? 0 : n) : window.cols - col;
  for (int i = 0; i < painted; ++i) window.cells[row][col + i].attr = attr;
  return painted;
}

void PrintAtCursor(Window& window, const char* bytes, int n) {
  if (!Inside(window, window.cursorRow, window.cursorCol)) return;
  for (int i = 0; i < n; ++i) {
    if (bytes[i] == '\n') {
      NextRow(window);
      continue;
    }
    window.cells[window.cursorRow][window.cursorCol].ch = static_cast<uint8_t>(bytes[i]);
    if (window.cursorCol + 1 < window.cols) {
      ++window.cursorCol;
    } else {
      NextRow(window);
    }
  }
}

}  // namespace orvcat
