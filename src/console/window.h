// The text window of a run: its cells, size and attributes.
#pragma once

#include <cstdint>

namespace orvcat {

// The PC text screen: orvcat's window, and the least a larger window is.
inline constexpr int kWindowRows = 25;
inline constexpr int kWindowCols = 80;
// The cell storage: the largest window that can be made; a larger screen shows it at its top left.
inline constexpr int kWindowMaxRows = 160;
inline constexpr int kWindowMaxCols = 400;

// PC text-mode attributes: background in the high four bits, foreground in the low four.
inline constexpr uint8_t kAttrCyan = 0x03;
inline constexpr uint8_t kAttrReverse = 0x70;
inline constexpr uint8_t kAttrGrey = 0x07;

struct Cell {
  uint8_t ch;
  uint8_t attr;
};

// The one text window of a run, of the size it was made with; it stands at row 0, column 0.
struct Window {
  int rows;
  int cols;
  Cell cells[kWindowMaxRows][kWindowMaxCols];
  int cursorRow;
  int cursorCol;
  uint8_t textAttr;  // the current text attribute
};

// Sizes window rows x cols (cut to the cell storage) and fills it with spaces in attr, cursor
// home, attr as the text attribute.
void ClearWindow(Window& window, int rows, int cols, uint8_t attr);

// Writes text from (row, col) row by row, every cell in attr, no control character
// interpreted, cut at the window's end; the cursor goes to (row, col). Returns cells written.
int PutText(Window& window, int row, int col, const char* text, uint8_t attr);

// Writes bytes[0..n) from (row, col) as characters (a NUL too), every cell in attr, cut at the
// end of the row; the cursor goes to (row, col). Returns cells written (0 outside the window).
int PutRowBytes(Window& window, int row, int col, const char* bytes, int n, uint8_t attr);

// Gives up to n cells from (row, col), cut at the end of the row, attr; their characters stay.
// Returns cells changed (0 outside the window).
int PaintRow(Window& window, int row, int col, int n, uint8_t attr);

// Shows bytes[0..n) at the cursor as the console does with standard output: a line feed goes
// to column 0 of the next row, any other byte replaces the cell's character and keeps its
// attribute; the cursor wraps at the right edge, and when it passes the last row the rows
// scroll up one, the new bottom row blank in the attribute of the cell the cursor left.
void PrintAtCursor(Window& window, const char* bytes, int n);

}  // namespace orvcat
