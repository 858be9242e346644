/*
 * Checks the window kept in memory: clearing it, putting text at a given cell, and printing at the
 * cursor. PutText stores each byte as it is, leaves the cursor at the start of its text and is cut
 * at the window's end. PrintAtCursor moves the cursor along, obeys line feeds and scrolls at the
 * bottom. Each test starts from a window cleared to kAttrCyan, so a cell with another attribute
 * was changed by the test.
 */
#include "console/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/scripted_backend.h"

namespace orvcat {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearWindow(window, kWindowRows, kWindowCols, kAttrCyan); }
  void Print(const char* text) { PrintAtCursor(window, text, static_cast<int>(strlen(text))); }
  Window window;
};

TEST_F(WindowTest, ClearFillsSpacesAndHomesTheCursor) {
  window.cells[7][7] = Cell{'x', 0x70};
  ClearWindow(window, kWindowRows, kWindowCols, kAttrGrey);
  ASSERT_EQ(window.rows, kWindowRows);
  ASSERT_EQ(window.cols, kWindowCols);
  for (int row = 0; row < kWindowRows; ++row) {
    for (int col = 0; col < kWindowCols; ++col) {
      ASSERT_EQ(window.cells[row][col].ch, ' ');
      ASSERT_EQ(window.cells[row][col].attr, kAttrGrey);
    }
  }
  EXPECT_EQ(window.cursorRow, 0);
  EXPECT_EQ(window.cursorCol, 0);
  EXPECT_EQ(window.textAttr, kAttrGrey);
}

TEST_F(WindowTest, PutTextWrapsToTheNextRowAndLeavesTheCursorAtItsStart) {
  // Columns 77 to 79 take ABC and row 4 takes DE; the result counts the cells written.
  EXPECT_EQ(PutText(window, 3, 77, "ABCDE", 0x70), 5);
  EXPECT_EQ(CellText(window, 3, 76, 4), " ABC");
  EXPECT_EQ(CellText(window, 4, 0, 3), "DE ");
  EXPECT_EQ(window.cells[3][76].attr, kAttrCyan);
  EXPECT_EQ(window.cells[3][77].attr, 0x70);
  EXPECT_EQ(window.cells[4][1].attr, 0x70);
  EXPECT_EQ(window.cells[4][2].attr, kAttrCyan);
  EXPECT_EQ(window.cursorRow, 3);
  EXPECT_EQ(window.cursorCol, 77);
}

TEST_F(WindowTest, PutTextInterpretsNoControlCharacter) {
  EXPECT_EQ(PutText(window, 0, 0, "a\nb\r\x1b\t", kAttrGrey), 6);
  EXPECT_EQ(CellText(window, 0, 0, 6), "a\nb\r\x1b\t");
  EXPECT_EQ(window.cells[1][0].ch, ' ');
}

TEST_F(WindowTest, PutTextIsCutAtTheWindowEnd) {
  // Only columns 78 and 79 are left on the last row, so two of the three characters are stored and
  // counted.
  EXPECT_EQ(PutText(window, 24, 78, "XYZ", kAttrGrey), 2);
  EXPECT_EQ(CellText(window, 24, 78, 2), "XY");
  EXPECT_EQ(window.cells[0][0].ch, ' ');  // nothing wrapped round to the top
  EXPECT_EQ(window.cursorRow, 24);
  EXPECT_EQ(window.cursorCol, 78);
}

TEST_F(WindowTest, PutTextOutsideTheWindowWritesNothing) {
  EXPECT_EQ(PutText(window, 25, 0, "A", kAttrGrey), 0);
  // Column 80 is refused, not carried over to row 1, and a refused call leaves the cursor alone.
  EXPECT_EQ(PutText(window, 0, 80, "A", kAttrGrey), 0);
  EXPECT_EQ(PutText(window, -1, 5, "A", kAttrGrey), 0);
  EXPECT_EQ(window.cursorRow, 0);
  EXPECT_EQ(window.cursorCol, 0);
}

TEST_F(WindowTest, PrintGoesToColumnZeroOfTheNextRowAtEachLineFeed) {
  window.cursorRow = 4;
  window.cursorCol = 25;
  Print("\nFile a.cat already exists\nNamed");
  EXPECT_EQ(CellText(window, 4, 25, 1), " ");
  EXPECT_EQ(CellText(window, 5, 0, 25), "File a.cat already exists");
  EXPECT_EQ(CellText(window, 6, 0, 5), "Named");
  EXPECT_EQ(window.cursorRow, 6);
  EXPECT_EQ(window.cursorCol, 5);
}

TEST_F(WindowTest, PrintKeepsEachCellsAttributeAndWrapsAtTheRightEdge) {
  PutText(window, 9, 78, "  ", 0x70);
  window.cursorRow = 9;
  window.cursorCol = 78;
  Print("abc\r");
  EXPECT_EQ(CellText(window, 9, 78, 2), "ab");
  // Only the line feed is obeyed: the carriage return is stored as a character and moves the
  // cursor on to column 2.
  EXPECT_EQ(CellText(window, 10, 0, 2), "c\r");
  EXPECT_EQ(window.cells[9][78].attr, 0x70);
  EXPECT_EQ(window.cells[10][0].attr, kAttrCyan);
  EXPECT_EQ(window.cursorRow, 10);
  EXPECT_EQ(window.cursorCol, 2);
}

TEST_F(WindowTest, PrintScrollsWhenTheCursorPassesTheLastRow) {
  PutText(window, 1, 0, "second", kAttrGrey);
  PutText(window, 24, 0, "last ", 0x70);
  window.cursorRow = 24;
  // Column 4 is the blank after the word, the last cell with attribute 0x70. From column 5 the new
  // row would turn out cyan.
  window.cursorCol = 4;
  Print("\nnew");
  EXPECT_EQ(CellText(window, 0, 0, 6), "second");
  EXPECT_EQ(CellText(window, 23, 0, 4), "last");
  EXPECT_EQ(window.cells[23][0].attr, 0x70);
  EXPECT_EQ(CellText(window, 24, 0, 5), "new  ");
  EXPECT_EQ(window.cells[24][10].attr, 0x70);  // the blank row takes the cursor cell's
  EXPECT_EQ(window.cursorRow, 24);
  EXPECT_EQ(window.cursorCol, 3);

  window.cursorCol = 79;
  Print("Z");  // the bottom-right cell wraps by scrolling too
  // Z was stored on row 24; the scroll that followed carried it up to row 23.
  EXPECT_EQ(CellText(window, 23, 79, 1), "Z");
  EXPECT_EQ(window.cursorRow, 24);
  EXPECT_EQ(window.cursorCol, 0);
}

}  // namespace
}  // namespace orvcat
