/*
 * Feeds scripted keystrokes to ReadField and checks the stored text, the window's cells, the
 * cursor, the bells and the key that ended the field. Each table row gets a new backend, console
 * and window, so rows cannot affect one another. The window is filled with cyan and the text
 * attribute then switched to reverse, which lets the checks tell cells the field touched from
 * cells it left alone. Two further tests cover keys left over for a following field and a console
 * with no window.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "support/scripted_backend.h"

namespace orvcat {
namespace {

// Kept apart from real key codes such as 13 and 10, and from 0, which the table uses for the end
// of input.
constexpr int kEndsBySequence = -1;  // the field ended on an extended key

struct FieldCase {
  const char* name;
  std::string keys;
  // Counts the terminating zero: size 13 stores at most 12 characters and size 2 just one.
  int size;
  int row;  // where the cursor stands when the field starts
  int col;
  std::string text;  // what the field stores
  int endRow;        // the cursor afterwards
  int endCol;
  // A refused character rings once and changes nothing. In "ABCDEFGHIJKLM\bXY" M rings because 12
  // are stored, the backspace removes L, X takes its place and Y rings again: 2 bells, text
  // ABCDEFGHIJKX.
  int bells;
  // The cells read on from (row, col), across row ends, and their attributes: 'r' the
  // reverse echo, 'c' the untouched cyan fill.
  std::string cells;
  // Must be as long as cells, since both are read with the same index. A cell blanked by backspace
  // counts as 'r', because the blank is written in the text attribute: "AB\b" leaves 'A', a
  // reverse blank and an untouched cell, "rrc".
  std::string attrs;
  int endCode;  // the code of the key that ended the field
};

// The last three rows test the window's edges. From column 78, A and B fill the row, C lands on
// row 3, column 0, and the cursor stops at column 1. Backspace makes the same crossing in reverse.
// On the bottom row A goes to column 78, but B and C are refused at column 79, so that cell keeps
// its cyan fill and two bells ring.
const FieldCase kCases[] = {
    {"typed name", "REPORT.TXT\r", 13, 2, 38, "REPORT.TXT", 2, 48, 0, "REPORT.TXT ", "rrrrrrrrrrc",
     13},
    {"ctrl enter ends", "AB\nC", 13, 2, 38, "AB", 2, 40, 0, "AB ", "rrc", 10},
    {"13th char rung away", "ABCDEFGHIJKLM\r", 13, 2, 38, "ABCDEFGHIJKL", 2, 50, 1, "ABCDEFGHIJKL ",
     "rrrrrrrrrrrrc", 13},
    {"backspace then one more", "ABCDEFGHIJKLM\bXY\r", 13, 2, 38, "ABCDEFGHIJKX", 2, 50, 2,
     "ABCDEFGHIJKX ", "rrrrrrrrrrrrc", 13},
    {"backspace blanks in the text attribute", "AB\b\r", 13, 2, 38, "A", 2, 39, 0, "A  ", "rrc",
     13},
    {"delete is backspace", "AB\x7f\r", 13, 2, 38, "A", 2, 39, 0, "A  ", "rrc", 13},
    {"backspace on empty rings", "\b\r", 13, 2, 38, "", 2, 38, 1, " ", "c", 13},
    {"f1 csi keeps what was typed", "AB\x1b[11~CD\r", 13, 2, 38, "AB", 2, 40, 0, "AB ", "rrc",
     kEndsBySequence},
    {"f1 ss3 keeps what was typed", "AB\x1bOPCD\r", 13, 2, 38, "AB", 2, 40, 0, "AB ", "rrc",
     kEndsBySequence},
    {"esc and tab stored", "\x1b\t\r", 13, 2, 38, "\x1b\t", 2, 40, 0, "\x1b\t ", "rrc", 13},
    {"high codes stored", "\x80\xff\r", 13, 2, 38, "\x80\xff", 2, 40, 0, "\x80\xff", "rr", 13},
    {"ctrl g only rings",
     "A\x07"
     "B\r",
     13, 2, 38, "AB", 2, 40, 1, "AB ", "rrc", 13},
    {"size 2 takes one char", "YN\r", 2, 7, 30, "Y", 7, 31, 1, "Y ", "rc", 13},
    {"size 2 backspace frees it", "N\bY\r", 2, 7, 30, "Y", 7, 31, 0, "Y ", "rc", 13},
    {"y then f1 keeps y", "Y\x1b[11~", 2, 7, 30, "Y", 7, 31, 0, "Y", "r", kEndsBySequence},
    {"f1 alone leaves it empty", "\x1bOP", 2, 7, 30, "", 7, 30, 0, " ", "c", kEndsBySequence},
    {"end of input ends the field", "AB", 13, 2, 38, "AB", 2, 40, 0, "AB", "rr", 0},
    {"wraps at the right edge", "ABC\r", 13, 2, 78, "ABC", 3, 1, 0, "ABC ", "rrrc", 13},
    {"backspace climbs to the row above", "AB\b\b\r", 13, 2, 79, "", 2, 79, 0, "  ", "rr", 13},
    {"bottom-right cell refused", "ABC\r", 13, 24, 78, "A", 24, 79, 2, "A ", "rc", 13},
};

// Treats the window as one run of cells so that a check can follow text over a row end. With 80
// columns, row 2, column 78 and i = 2 give 240, which is row 3, column 0. There is no bounds
// check, so a case near the bottom-right corner must not list cells past the last one.
Cell LinearCell(const Window& window, int row, int col, size_t i) {
  const int at = row * window.cols + col + static_cast<int>(i);
  return window.cells[at / window.cols][at % window.cols];
}

TEST(FieldInput, FollowsEveryKeyRule) {
  for (const FieldCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ScriptedBackend backend(c.keys);
    Console console;
    OpenConsole(console, backend);
    Window* window = MakeWindow(console, kWindowRows, kWindowCols, kAttrCyan);
    ASSERT_NE(DisplayWindow(console, window, WindowLocation{QueryDisplay(console), 0, 0}), nullptr);
    PlaceCursor(console, c.row, c.col);
    // Must follow MakeWindow, which took cyan for the fill; with a single attribute for both,
    // touched and untouched cells would look alike.
    SetTextAttribute(console, window, kAttrReverse);
    char buffer[16];
    // Leaves no zero in the buffer, so the terminator that the string comparison needs has to come
    // from ReadField.
    std::memset(buffer, 'x', sizeof buffer);

    const Key ended = ReadField(console, buffer, c.size);

    EXPECT_EQ(std::string(buffer), c.text);
    EXPECT_EQ(window->cursorRow, c.endRow);
    EXPECT_EQ(window->cursorCol, c.endCol);
    EXPECT_EQ(backend.bells, c.bells);
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const Cell cell = LinearCell(*window, c.row, c.col, i);
      // The cast keeps codes from 0x80 up positive where char is signed; otherwise 0xFF would
      // compare as -1.
      EXPECT_EQ(cell.ch, static_cast<uint8_t>(c.cells[i])) << "cell " << i;
      EXPECT_EQ(cell.attr, c.attrs[i] == 'r' ? kAttrReverse : kAttrCyan) << "cell " << i;
    }
    if (c.endCode == kEndsBySequence) {
      // An extended key has no character code, so code is 0 and scan tells what happened.
      EXPECT_EQ(ended.code, 0);
      EXPECT_EQ(ended.scan, kScanExtended);
    } else if (c.endCode == 0) {
      // End of input is likewise recognised by scan, not by code.
      EXPECT_EQ(ended.scan, kScanEndOfInput);
    } else {
      EXPECT_EQ(ended.code, c.endCode);
    }
    // What the screen shows is what the field left in the window.
    EXPECT_EQ(std::memcmp(backend.shown.cells, window->cells, sizeof window->cells), 0);
    EXPECT_EQ(backend.shown.cursorRow, window->cursorRow);
    EXPECT_EQ(backend.shown.cursorCol, window->cursorCol);
  }
}

TEST(FieldInput, KeysAfterTheEndingKeyAreLeftForTheNextField) {
  ScriptedBackend backend("AB\x1b[11~CD\r");
  Console console;
  OpenConsole(console, backend);
  Window* window = MakeWindow(console, kWindowRows, kWindowCols, kAttrCyan);
  DisplayWindow(console, window, WindowLocation{QueryDisplay(console), 0, 0});
  char first[13];
  char second[13];
  // Stops at the F1 sequence and consumes it, leaving "CD\r" for the second call.
  ReadField(console, first, 13);
  ReadField(console, second, 13);
  EXPECT_STREQ(first, "AB");
  EXPECT_STREQ(second, "CD");
  // The second field starts where the first left the cursor, so the two echoes stand side by side.
  EXPECT_EQ(CellText(*window, 0, 0, 5), "ABCD ");
}

TEST(FieldInput, WithoutAWindowStoresNothingAndReadsNoKey) {
  ScriptedBackend backend("ABC\r");
  Console console;
  OpenConsole(console, backend);
  // Starts non-empty, so the empty result proves that ReadField terminates the buffer even when it
  // has no window.
  char buffer[13] = "junk";
  ReadField(console, buffer, 13);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(backend.keysRead, 0);
}

}  // namespace
}  // namespace orvcat
