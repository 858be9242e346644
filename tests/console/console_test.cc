/*
 * Drives the console layer against a backend that records instead of drawing, so each test can
 * compare three things: the window's own cells, the copy last shown and the number of shows. Each
 * test opens the console on a backend of a chosen size, and most then display one 25 by 80 window,
 * which becomes the current one that the write calls work on. Changes count as one show each
 * unless a hold is in force. Failures are read from the return value and the console's error
 * number.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_backend.h"

namespace orvcat {
namespace {

// Start has to run before Display, since until then the console has no backend and window is null.
// The test without a window opens the console itself for that reason.
class ConsoleTest : public ::testing::Test {
 protected:
  void Start(int screen_rows = kWindowRows, int screen_cols = kWindowCols) {
    backend.rows = screen_rows;
    backend.cols = screen_cols;
    OpenConsole(console, backend);
    window = MakeWindow(console, kWindowRows, kWindowCols, kAttrCyan);
  }
  Window* Display() {
    return DisplayWindow(console, window, WindowLocation{QueryDisplay(console), 0, 0});
  }
  ScriptedBackend backend;
  Console console;
  Window* window = nullptr;
};

TEST_F(ConsoleTest, MakeWindowShowsNothingYet) {
  Start();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->rows, kWindowRows);
  EXPECT_EQ(window->cols, kWindowCols);
  // Row 24, column 79 is the last cell of a 25 by 80 window, so the fill is checked right to its
  // far corner.
  EXPECT_EQ(window->cells[24][79].ch, ' ');
  EXPECT_EQ(window->cells[24][79].attr, kAttrCyan);
  EXPECT_EQ(window->textAttr, kAttrCyan);
  EXPECT_EQ(backend.shows, 0);
  EXPECT_EQ(console.current, nullptr);
}

TEST_F(ConsoleTest, DisplayWindowShowsTheBlankWindowAndMakesItCurrent) {
  Start(50, 132);
  EXPECT_EQ(Display(), window);
  EXPECT_EQ(console.current, window);
  EXPECT_EQ(backend.shows, 1);
  EXPECT_EQ(backend.shown.cells[12][40].attr, kAttrCyan);
  EXPECT_EQ(backend.shown.cursorRow, 0);
  EXPECT_EQ(backend.shown.cursorCol, 0);
}

TEST_F(ConsoleTest, DisplayWindowFailsWithFiveOnASmallScreenShowingNothing) {
  // 24x80 is one row short and 25x79 one column short, so each dimension has to be checked on its
  // own.
  const int sizes[][2] = {{25, 40}, {24, 80}, {25, 79}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
    // A new backend for each size sets the show count back to 0, so the last check speaks of this
    // size alone.
    backend = ScriptedBackend();
    Start(size[0], size[1]);
    EXPECT_EQ(Display(), nullptr);
    EXPECT_EQ(console.errorNumber, kErrorNoFit);
    EXPECT_EQ(console.current, nullptr);
    EXPECT_EQ(WriteText(console, 0, 10, "banner", -1, -1), 0);
    EXPECT_EQ(backend.shows, 0);
  }
}

TEST_F(ConsoleTest, DisplayWindowFailsWithFiveOnAPageThatDoesNotExist) {
  Start();
  // The screen has the full 25 by 80 here, so the failure can come only from the DisplayInfo, not
  // from the size.
  EXPECT_EQ(DisplayWindow(console, window, WindowLocation{DisplayInfo{1, 3}, 0, 0}), nullptr);
  EXPECT_EQ(console.errorNumber, kErrorNoFit);
  EXPECT_EQ(backend.shows, 0);
}

TEST_F(ConsoleTest, WriteTextTakesMissingColoursFromTheTextAttribute) {
  Start();
  Display();
  // Foreground 0 and background 7 make the reverse attribute. A -1 takes that half from the text
  // attribute: grey is 0x07, so 4 with -1 gives 0x04, and -1 with 1 gives 0x17.
  EXPECT_EQ(WriteText(console, 2, 38, "   ", 0, 7), 3);
  SetTextAttribute(console, window, kAttrGrey);
  WriteText(console, 3, 2, "a", -1, -1);
  WriteText(console, 3, 3, "b", 4, -1);
  WriteText(console, 3, 4, "c", -1, 1);
  EXPECT_EQ(window->cells[2][38].attr, kAttrReverse);
  EXPECT_EQ(window->cells[2][40].attr, kAttrReverse);
  EXPECT_EQ(window->cells[3][2].attr, kAttrGrey);
  EXPECT_EQ(window->cells[3][3].attr, 0x04);
  EXPECT_EQ(window->cells[3][4].attr, 0x17);
  EXPECT_EQ(window->cursorRow, 3);
  // The cursor rests where the last text began, column 4, not after it.
  EXPECT_EQ(window->cursorCol, 4);
  EXPECT_EQ(backend.shown.cells[3][4].ch, 'c');  // shown at once
}

TEST_F(ConsoleTest, WriteRowTextTakesEveryByteAndStopsAtTheRowsEnd) {
  Start();
  Display();
  SetTextAttribute(console, window, kAttrGrey);
  const char text[] = {'a', '\0', '\n', 'b'};
  // The count is passed because the array has no terminator and holds a NUL that must not end the
  // text. Four bytes from column 76 exactly fill the row.
  EXPECT_EQ(WriteRowText(console, 3, 76, text, 4, -1, 7), 4);
  EXPECT_EQ(CellText(backend.shown, 3, 76, 4), std::string(text, 4));
  EXPECT_EQ(backend.shown.cells[3][77].attr, 0x77);
  EXPECT_EQ(WriteRowText(console, 4, 78, "wrap", 4, 1, 0), 2);
  EXPECT_EQ(CellText(backend.shown, 4, 78, 2), "wr");
  EXPECT_EQ(backend.shown.cells[5][0].ch, ' ') << "nothing wraps to the next row";
  // Row 25 and column 80 are each one past the last, so nothing is written.
  EXPECT_EQ(WriteRowText(console, 25, 0, "x", 1, -1, -1), 0);
  EXPECT_EQ(WriteRowText(console, 0, 80, "x", 1, -1, -1), 0);
}

TEST_F(ConsoleTest, WriteRowAttributeKeepsTheCharactersAndStopsAtTheRowsEnd) {
  Start();
  Display();
  WriteText(console, 6, 70, "0123456789", -1, -1);
  // Ten cells are asked for, but only columns 75 to 79 are left, so the result is 5.
  EXPECT_EQ(WriteRowAttribute(console, 6, 75, 10, 0, 7), 5);
  EXPECT_EQ(CellText(backend.shown, 6, 70, 10), "0123456789");
  EXPECT_EQ(backend.shown.cells[6][74].attr, kAttrCyan);
  EXPECT_EQ(backend.shown.cells[6][75].attr, kAttrReverse);
  EXPECT_EQ(backend.shown.cells[6][79].attr, kAttrReverse);
  EXPECT_EQ(backend.shown.cells[7][0].attr, kAttrCyan);
  EXPECT_EQ(WriteRowAttribute(console, -1, 0, 3, 0, 7), 0);
}

TEST_F(ConsoleTest, AHeldShowComposesTheScreenAndShowsItOnceAtTheRelease) {
  Start();
  Display();
  const int shows_before = backend.shows;
  HoldShow(console);
  WriteText(console, 0, 0, "title", -1, -1);
  WriteRowText(console, 1, 0, "row", 3, -1, -1);
  WriteRowAttribute(console, 1, 0, 3, 0, 7);
  PlaceCursor(console, 23, 5);
  // While held, the changes reach only the window; the backend still has the blank screen of
  // before.
  EXPECT_EQ(backend.shows, shows_before);
  EXPECT_EQ(CellText(backend.shown, 0, 0, 5), "     ");
  ReleaseShow(console);
  EXPECT_EQ(backend.shows, shows_before + 1);
  EXPECT_EQ(CellText(backend.shown, 0, 0, 5), "title");
  EXPECT_EQ(backend.shown.cells[1][2].attr, kAttrReverse);
  EXPECT_EQ(backend.shown.cursorRow, 23);
  EXPECT_EQ(backend.shown.cursorCol, 5);
  // After the release each change shows at once again.
  WriteText(console, 2, 0, "x", -1, -1);
  EXPECT_EQ(backend.shows, shows_before + 2);
}

TEST_F(ConsoleTest, SetTextAttributeKeepsTheCellsAlreadyShown) {
  Start();
  Display();
  WriteText(console, 0, 10, "banner", -1, -1);
  SetTextAttribute(console, window, kAttrReverse);
  EXPECT_EQ(window->textAttr, kAttrReverse);
  EXPECT_EQ(window->cells[0][10].attr, kAttrCyan);
}

TEST_F(ConsoleTest, PlaceCursorMovesTheShownCursor) {
  Start();
  Display();
  PlaceCursor(console, 7, 30);
  EXPECT_EQ(backend.shown.cursorRow, 7);
  EXPECT_EQ(backend.shown.cursorCol, 30);
  PlaceCursor(console, 25, 0);  // off the window: ignored
  EXPECT_EQ(window->cursorRow, 7);
}

TEST_F(ConsoleTest, PrintTextGoesOutUnchangedAndShowsAtTheCursor) {
  Start();
  Display();
  PlaceCursor(console, 4, 25);
  const int shows_before = backend.shows;
  PrintText(console, "\nFile A.cat already exists");
  EXPECT_EQ(backend.printed, "\nFile A.cat already exists");
  EXPECT_EQ(backend.shows, shows_before + 1);
  EXPECT_EQ(CellText(backend.shown, 5, 0, 4), "File");
  // The newline leads to column 0 of row 5, not to column 25 below the old cursor. The 25 checked
  // next is the length of the text after the newline.
  EXPECT_EQ(backend.shown.cursorRow, 5);
  EXPECT_EQ(backend.shown.cursorCol, 25);
}

TEST_F(ConsoleTest, WithoutAWindowPrintsStillGoOut) {
  OpenConsole(console, backend);
  PrintText(console, "\nmessage");
  EXPECT_EQ(backend.printed, "\nmessage");
  EXPECT_EQ(backend.shows, 0);
  // A null window gives an error number of its own, apart from the one for a window that does not
  // fit.
  EXPECT_EQ(DisplayWindow(console, nullptr, WindowLocation{QueryDisplay(console), 0, 0}), nullptr);
  EXPECT_EQ(console.errorNumber, kErrorNoWindow);
}

}  // namespace
}  // namespace orvcat
