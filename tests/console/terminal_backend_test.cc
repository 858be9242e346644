// The terminal backend in-process on a pseudo-terminal, read back through a terminal emulator.

#include "console/terminal_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>

#include "base/cp437.h"
#include "support/case_name.h"
#include "support/pty_screen.h"

namespace orvcat {
namespace {

using testing::CellColours;
using testing::PtyScreen;
using testing::ScreenPos;

// The ANSI palette index of each PC colour (blue and red trade places, as do cyan and brown).
constexpr int kAnsiIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The low four bits are the foreground and the next three the background; the top bit is masked
// off, so it never brightens the background. For 0x9E the foreground is 14, ANSI 11, and the
// background 9 & 7 = 1, ANSI 4.
CellColours ExpectedColours(uint8_t attr) {
  return CellColours{kAnsiIndex[attr & 0x0F], kAnsiIndex[(attr >> 4) & 0x07]};
}

// Runs the backend on one end of a pseudo-terminal while the emulator reads the other. What the
// backend wrote may not have been read yet when a call returns, so a test calls Sync before it
// looks at the screen.
class TerminalBackendTest : public ::testing::Test {
 protected:
  explicit TerminalBackendTest(int rows = 25, int cols = 80) : screen_(rows, cols) {}

  void SetUp() override {
    // The same descriptor serves as the terminal and as standard output, which is what makes
    // prints count as being on the screen.
    ASSERT_TRUE(backend_->Open(screen_.TerminalFd(), screen_.TerminalFd()));
    ClearWindow(window_, kWindowRows, kWindowCols, kAttrCyan);
  }

  // Waits until the emulator has read everything written to the terminal so far.
  void Sync() {
    // A new number each time keeps the title of an earlier Sync from ending this wait too soon.
    // The mark goes through the same terminal after the backend's bytes, so once the title has
    // changed, those bytes have been read as well. Marks 1 to 9 have equal length, which the tests
    // that compare output sizes rely on.
    const std::string title = "sync-" + std::to_string(++syncs_);
    const std::string mark = "\x1b]2;" + title + "\x07";
    ASSERT_EQ(write(screen_.TerminalFd(), mark.data(), mark.size()),
              static_cast<ssize_t>(mark.size()));
    ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.Title() == title; }));
  }

  // Needs a Sync first. It stops at the first wrong cell, since one misplaced write would
  // otherwise report up to 2000 of them.
  void ExpectScreenShowsWindow() {
    for (int row = 0; row < kWindowRows; ++row) {
      for (int col = 0; col < kWindowCols; ++col) {
        const Cell& cell = window_.cells[row][col];
        ASSERT_EQ(screen_.CharAt(row, col), Cp437CodePoint(cell.ch))
            << "row " << row << " col " << col << " byte " << int{cell.ch};
        ASSERT_EQ(screen_.ColoursAt(row, col), ExpectedColours(cell.attr))
            << "row " << row << " col " << col << " attr " << int{cell.attr};
      }
    }
    EXPECT_EQ(screen_.Cursor(), (ScreenPos{window_.cursorRow, window_.cursorCol}));
  }

  // The size includes the mark just written, so the difference of two results is the backend's
  // output between them plus one mark.
  size_t OutputAfterSync() {
    Sync();
    return screen_.Output().size();
  }

  // Declared before the backend so that it is destroyed after it: the terminal still exists while
  // the backend is torn down.
  PtyScreen screen_;
  std::unique_ptr<TerminalBackend> backend_ = std::make_unique<TerminalBackend>();
  Window window_{};
  int syncs_ = 0;
};

TEST_F(TerminalBackendTest, ShowsEveryByteAsItsSymbolInItsColoursThroughChanges) {
  // The fixed seed repeats the same changes on every run, so a failing round can be run again. The
  // remainder is used because the standard fixes the generator's numbers but not those of its
  // distributions.
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 40; ++round) {
    // Mostly a few cells at a time, the way the program changes the screen; now and then
    // most of the screen, and always the last cell of rows now and then.
    const int changes = round % 7 == 0 ? 1500 : 1 + pick(30);
    for (int i = 0; i < changes; ++i) {
      const int row = pick(kWindowRows);
      // Changes 0, 5, 10 and so on go to column 79, so every round writes there at least once. A
      // character in the last column can make a terminal wrap, and on the bottom row scroll, which
      // would shift the whole picture.
      const int col = i % 5 == 0 ? kWindowCols - 1 : pick(kWindowCols);
      // Braces evaluate from left to right, so the character is always drawn from the generator
      // before the attribute.
      window_.cells[row][col] =
          Cell{static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256))};
    }
    window_.cursorRow = pick(kWindowRows);
    window_.cursorCol = pick(kWindowCols);
    // The window is not cleared between rounds, so each show starts from the picture the last one
    // left, and an error in tracking what the terminal holds would appear in a later round.
    backend_->Show(window_);
    Sync();
    SCOPED_TRACE(round);
    ExpectScreenShowsWindow();
    // A fatal failure in a helper returns from that helper only. Without this check the loop would
    // run on and report the same broken screen again and again.
    if (HasFatalFailure()) return;
  }
}

TEST_F(TerminalBackendTest, TheAttributesOfTheProgramMapToTheirAnsiColours) {
  PutText(window_, 2, 38, "AB", kAttrReverse);
  PutText(window_, 3, 2, "C", kAttrGrey);
  backend_->Show(window_);
  Sync();
  // Cyan is 3 among the PC colours and 6 in the ANSI palette. Black and light grey have the same
  // index in both, so this cell is the one that shows the translation.
  EXPECT_EQ(screen_.ColoursAt(0, 0), (CellColours{6, 0}));   // cyan on black
  EXPECT_EQ(screen_.ColoursAt(2, 38), (CellColours{0, 7}));  // black on light grey
  EXPECT_EQ(screen_.ColoursAt(3, 2), (CellColours{7, 0}));   // light grey on black
  EXPECT_TRUE(screen_.CursorVisible());
}

TEST_F(TerminalBackendTest, AShowWithoutChangesWritesNothingAndOneChangeWritesLittle) {
  backend_->Show(window_);
  const size_t full = OutputAfterSync();
  backend_->Show(window_);
  const size_t unchanged = OutputAfterSync();
  PutText(window_, 10, 10, "x", kAttrGrey);
  backend_->Show(window_);
  const size_t one = OutputAfterSync();
  // Each Sync adds its own mark; what lies between the marks is the backend's.
  const size_t mark = std::string("\x1b]2;sync-1\x07").size();
  // The second show added nothing but the mark of its Sync.
  EXPECT_EQ(unchanged - full, mark);
  // Forty bytes leave room for a cursor move, a colour change and the character, but not for
  // drawing a row again.
  EXPECT_LT(one - unchanged, mark + 40);
  ExpectScreenShowsWindow();
}

TEST_F(TerminalBackendTest, NothingIsWrittenOrChangedBeforeTheFirstShow) {
  EXPECT_TRUE(backend_->Fits(25, 80));
  backend_->Bell();
  backend_->Restore();
  // The bell's single byte is the only output besides the mark: it goes out even before the first
  // show, while Restore has nothing to undo and writes nothing.
  EXPECT_EQ(OutputAfterSync(), std::string("\a\x1b]2;sync-1\x07").size());
  EXPECT_TRUE(testing::SameMode(screen_.ModeNow(), screen_.ModeBefore()));
}

TEST_F(TerminalBackendTest, RawModeWhileShownKeepsSignalKeys) {
  backend_->Show(window_);
  const termios mode = screen_.ModeNow();
  // Without line mode and echo, each key arrives at once and does not print itself over the
  // window.
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(mode.c_lflag & ISIG, 0u);
  // With ICRNL left on, Enter would arrive as 10 and could not be told from Ctrl+J; with IXON left
  // on, Ctrl+S and Ctrl+Q would stop and start the output instead of reaching the program.
  EXPECT_EQ(mode.c_iflag & (ICRNL | IXON), 0u);
  backend_->Restore();
}

TEST_F(TerminalBackendTest, KeysFromTheTerminal) {
  backend_->Show(window_);
  struct Case {
    const char* typed;
    int code;
  };
  // Code 0 marks an extended key, and delete and backspace both read as 8. 0x1c is by default a
  // terminal's quit character, yet it has to arrive as the plain key 28 although signal keys stay
  // on.
  const Case cases[] = {
      {"a", 'a'},
      {"\r", 13},
      {"\n", 10},
      {"\x7f", 8},
      {"\x08", 8},
      {"\t", 9},
      {"\x07", 7},
      {"\xe9", 0xe9},
      {"\xff", 0xff},
      {"\x1c", 28},
      {"\x1bOP", 0},
      {"\x1b[A", 0},
      {"\x1b[15~", 0},
      {"\x1b[1;5C", 0},
      {"\x1b", 27},  // alone: nothing follows within the wait
      // Alt combinations: Esc and the next byte at once are one extended key, never characters.
      {"\x1bx", 0},
      {"\x1b\r", 0},
      {"\x1b\x7f", 0},
      {"\x1b\xe9", 0},
  };
  for (const Case& c : cases) {
    screen_.Type(c.typed);
    const Key key = backend_->ReadKey();
    EXPECT_EQ(key.code, c.code) << ::testing::PrintToString(std::string(c.typed));
    // Nothing of the bytes is left over: the next key is the next one typed.
    screen_.Type("z");
    EXPECT_EQ(backend_->ReadKey().code, 'z') << ::testing::PrintToString(std::string(c.typed));
  }
  backend_->Restore();
}

TEST_F(TerminalBackendTest, RestoreLeavesTheScreenAndPutsTheCursorBelowTheConsoleCursor) {
  PutText(window_, 15, 10, "Processing Completed.", kAttrGrey);
  backend_->Show(window_);
  backend_->Restore();
  // Measured after the first Restore, so the check below shows that a second one writes nothing:
  // only the mark is added.
  const size_t after_first = OutputAfterSync();
  backend_->Restore();
  EXPECT_EQ(OutputAfterSync() - after_first, std::string("\x1b]2;sync-2\x07").size());
  EXPECT_EQ(screen_.Text(15, 10, 21), "Processing Completed.");
  // The text stands on row 15, so the cursor goes to the start of row 16, where a shell prompt
  // cannot overwrite it.
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{16, 0}));
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_TRUE(testing::SameMode(screen_.ModeNow(), screen_.ModeBefore()));
  // Text the shell writes now comes in the terminal's own colours.
  const char shell[] = "$ ";
  ASSERT_EQ(write(screen_.TerminalFd(), shell, 2), 2);
  Sync();
  // -1 stands for the terminal's default colours. Had Restore left the last colours set, the
  // prompt would have come out in one of the window's attributes.
  EXPECT_EQ(screen_.ColoursAt(16, 0), (CellColours{-1, -1}));
  // Nothing draws any more once the terminal is handed back.
  PutText(window_, 0, 0, "late", kAttrGrey);
  // The terminal belongs to the shell by now, so this show must leave row 0 blank.
  backend_->Show(window_);
  Sync();
  EXPECT_EQ(screen_.Text(0, 0, 4), "    ");
}

TEST_F(TerminalBackendTest, RestoreFromTheLastRowScrollsOneLine) {
  PutText(window_, 0, 0, "top", kAttrGrey);
  PutText(window_, 24, 0, "bottom", kAttrGrey);
  // Row 24 has no row below it, so stepping down scrolls the screen by one: the bottom line moves
  // to row 23, the top line is lost, and the cursor ends on the free row 24.
  window_.cursorRow = 24;
  backend_->Show(window_);
  backend_->Restore();
  Sync();
  EXPECT_EQ(screen_.Text(23, 0, 6), "bottom");
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{24, 0}));
}

TEST_F(TerminalBackendTest, AScreenTooSmallShowsOneLineAndKeepsTheChangesForTheRedraw) {
  PutText(window_, 2, 10, "ENTER", kAttrCyan);
  window_.cursorRow = 2;
  window_.cursorCol = 38;
  backend_->Show(window_);
  screen_.Resize(20, 60);
  backend_->Redraw();
  Sync();
  // The notice has 58 characters; the two blanks after it show that the rest of the row was
  // cleared of the window.
  EXPECT_EQ(screen_.Text(0, 0, 60), "orvcat needs 80 columns, 25 rows; now 60 columns, 20 rows.  ");
  EXPECT_EQ(screen_.ColoursAt(0, 0), (CellColours{-1, -1}));
  // A change while too small draws nothing.
  const size_t before = OutputAfterSync();
  PutText(window_, 2, 38, "x", kAttrReverse);
  window_.cursorCol = 39;
  // Nothing is drawn, but the backend has to remember this window, because the Redraw after the
  // next resize is given none and must still bring up the x and the moved cursor.
  backend_->Show(window_);
  EXPECT_EQ(OutputAfterSync() - before, std::string("\x1b]2;sync-2\x07").size());
  screen_.Resize(25, 80);
  backend_->Redraw();
  Sync();
  ExpectScreenShowsWindow();
  backend_->Restore();
}

// The line is given without the blanks that fill the row; the test adds them from cols.
struct SizeNoticeCase {
  const char* name;
  int rows;
  int cols;
  const char* line;
};

class SizeNoticeTest : public ::testing::TestWithParam<SizeNoticeCase> {};

// However narrow the terminal, the notice stays on its one line: a wrapped second line would
// scroll the first away on a terminal of few rows.
TEST_P(SizeNoticeTest, FitsOneLineOfTheTerminal) {
  const SizeNoticeCase& c = GetParam();
  PtyScreen screen(25, 80);
  TerminalBackend backend;
  ASSERT_TRUE(backend.Open(screen.TerminalFd(), screen.TerminalFd()));
  Window window{};
  ClearWindow(window, kWindowRows, kWindowCols, kAttrCyan);
  // Shown at full size first, so the notice has to replace a window already on the terminal.
  backend.Show(window);
  screen.Resize(c.rows, c.cols);
  backend.Redraw();
  backend.Restore();
  const std::string line = c.line;
  // The cursor reaches row 1 only when Restore steps below the notice, so this wait stands in for
  // a Sync: everything before it has been read.
  ASSERT_TRUE(screen.WaitUntil([&] {
    return screen.Cursor() == ScreenPos{1, 0};
  })) << screen.Dump();
  // The line must not be longer than cols: the subtraction is unsigned and would wrap to a huge
  // count of blanks.
  EXPECT_EQ(screen.Row(0), line + std::string(c.cols - line.size(), ' '));
  // A notice that wrapped would have left its tail on this row.
  EXPECT_EQ(screen.Row(1), std::string(c.cols, ' '));
}

// The longest wording has 70 characters, so it fits 71 columns but not 69, where the one of 58
// takes over. At 40 columns the one of 30 is used. The shortest fills all 20 columns at 20x100,
// and at 12 columns it is cut before its colon.
INSTANTIATE_TEST_SUITE_P(
    Widths, SizeNoticeTest,
    ::testing::Values(
        SizeNoticeCase{"Cols80", 24, 80,
                       "orvcat needs at least 80 columns and 25 rows; now 80 columns, 24 rows."},
        SizeNoticeCase{"Cols71", 25, 71,
                       "orvcat needs at least 80 columns and 25 rows; now 71 columns, 25 rows."},
        SizeNoticeCase{"Cols69", 25, 69,
                       "orvcat needs 80 columns, 25 rows; now 69 columns, 25 rows."},
        SizeNoticeCase{"Cols60", 20, 60,
                       "orvcat needs 80 columns, 25 rows; now 60 columns, 20 rows."},
        SizeNoticeCase{"Cols40", 20, 40, "orvcat needs 80x25; now 40x20."},
        SizeNoticeCase{"Cols20Rows100", 100, 20, "80x25 needed: 20x100"},
        // Narrower than the shortest wording: cut, never wrapped.
        SizeNoticeCase{"Cols12", 10, 12, "80x25 needed"}),
    testing::NameFrom<&SizeNoticeCase::name>());

TEST_F(TerminalBackendTest, RestoreOnAScreenTooSmallPutsTheCursorBelowItsLine) {
  backend_->Show(window_);
  // One row short is enough for the window to give way to the notice.
  screen_.Resize(24, 80);
  backend_->Redraw();
  backend_->Restore();
  Sync();
  // The window is blank, so these letters can come only from the notice.
  EXPECT_EQ(screen_.Text(0, 0, 6), "orvcat");
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{1, 0}));
  EXPECT_TRUE(screen_.CursorVisible());
  EXPECT_TRUE(testing::SameMode(screen_.ModeNow(), screen_.ModeBefore()));
}

TEST_F(TerminalBackendTest, AHungUpTerminalEndsTheKeys) {
  backend_->Show(window_);
  screen_.Type("a");
  EXPECT_EQ(backend_->ReadKey().code, 'a');
  screen_.HangUp();
  EXPECT_EQ(backend_->ReadKey().scan, kScanEndOfInput);
  // The end of input is reported again on each later read, so a caller that asks once more is not
  // left waiting on a dead terminal.
  EXPECT_EQ(backend_->ReadKey().scan, kScanEndOfInput);
}

TEST_F(TerminalBackendTest, SuspendHandsBackAndResumeRedrawsTheLastScreen) {
  PutText(window_, 2, 10, "ENTER", kAttrCyan);
  window_.cursorRow = 2;
  window_.cursorCol = 38;
  backend_->Show(window_);
  backend_->Suspend();
  EXPECT_TRUE(testing::SameMode(screen_.ModeNow(), screen_.ModeBefore()));
  // Clears the screen as another program might while this one is stopped. Resume therefore cannot
  // count on any cell still being there and has to draw the whole window again, without a new
  // Show.
  const char shell[] = "\x1b[2J$ fg";
  ASSERT_EQ(write(screen_.TerminalFd(), shell, sizeof shell - 1),
            static_cast<ssize_t>(sizeof shell - 1));
  backend_->Resume();
  Sync();
  EXPECT_FALSE(testing::SameMode(screen_.ModeNow(), screen_.ModeBefore()));
  ExpectScreenShowsWindow();
  backend_->Restore();
  EXPECT_TRUE(testing::SameMode(screen_.ModeNow(), screen_.ModeBefore()));
}

// A program that asks for the alternate screen draws there and leaves it on restore and on a
// stop, the terminal's own rows and cursor back as they were; one that does not (orvcat) never
// enters it and keeps its last screen.
TEST(TerminalBackendAlternate, EnteredAtTheFirstDrawLeftOnEveryWayOut) {
  for (const bool alternate : {false, true}) {
    SCOPED_TRACE(alternate ? "alternate screen" : "orvcat's screen");
    PtyScreen screen(25, 80);
    // Its line end leaves the cursor at row 1, column 0, the place the alternate screen has to
    // give back at the end.
    const char shell[] = "$ shell line\r\n";
    ASSERT_EQ(write(screen.TerminalFd(), shell, sizeof shell - 1),
              static_cast<ssize_t>(sizeof shell - 1));
    TerminalBackend backend;
    ASSERT_TRUE(backend.Open(screen.TerminalFd(), screen.TerminalFd(), nullptr,
                             {"orvcat-view", alternate}));
    Window window{};
    // Filled in reverse so that a row left behind on the shell's screen would stand out in the
    // check after Restore.
    ClearWindow(window, kWindowRows, kWindowCols, kAttrReverse);
    PutText(window, 3, 0, "WINDOW", kAttrReverse);
    backend.Show(window);
    // Sync belongs to the fixture, which this test does not use, so it waits for the text itself.
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.Text(3, 0, 6) == "WINDOW"; }));
    EXPECT_EQ(screen.AltScreen(), alternate);
    // A stop shows the shell's screen, and the continue the window again.
    backend.Suspend();
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.AltScreen() == false; }));
    // Without the alternate screen the window was drawn over the shell's line, so row 0 holds the
    // window's blanks. In that case the wait above is met at once.
    EXPECT_EQ(screen.Text(0, 0, 12), alternate ? "$ shell line" : "            ");
    backend.Resume();
    ASSERT_TRUE(screen.WaitUntil(
        [&] { return screen.AltScreen() == alternate && screen.Text(3, 0, 6) == "WINDOW"; }));
    backend.Restore();
    if (alternate) {
      ASSERT_TRUE(screen.WaitUntil([&] { return !screen.AltScreen(); })) << screen.Dump();
      EXPECT_EQ(screen.Text(0, 0, 12), "$ shell line");
      // Where the shell's line had left it, not below the window's cursor.
      EXPECT_EQ(screen.Cursor(), (ScreenPos{1, 0}));
      for (int row = 0; row < 25; ++row) EXPECT_FALSE(screen.ReverseAt(row, 0)) << row;
    } else {
      // The row below the window's cursor, the window left standing.
      ASSERT_TRUE(screen.WaitUntil([&] {
        return screen.Cursor() == ScreenPos{window.cursorRow + 1, 0};
      })) << screen.Dump();
      EXPECT_EQ(screen.Text(3, 0, 6), "WINDOW");
      // Entering and leaving the alternate screen both begin with these bytes, so finding them
      // nowhere in the whole output shows that neither was sent.
      EXPECT_EQ(screen.Output().find("\x1b[?1049"), std::string::npos);
    }
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_TRUE(testing::SameMode(screen.ModeNow(), screen.ModeBefore()));
  }
}

TEST_F(TerminalBackendTest, ABellRingsTheTerminal) {
  backend_->Show(window_);
  backend_->Bell();
  Sync();
  EXPECT_EQ(screen_.Bells(), 1);
  backend_->Restore();
}

TEST_F(TerminalBackendTest, PrintsOnTheSameTerminalAreDrawnFromTheWindowOnly) {
  ASSERT_TRUE(backend_->PrintsOnScreen());
  backend_->Show(window_);
  const size_t before = OutputAfterSync();
  // Sent as they are, these bytes would reach the terminal as commands and upset the drawn screen.
  // Because prints are on the screen here, PrintOut writes nothing; the text has to come through
  // the window instead.
  backend_->PrintOut("\x1b]2;evil\x07\x1b[31m", 11);
  EXPECT_EQ(OutputAfterSync() - before, std::string("\x1b]2;sync-2\x07").size());
  backend_->Restore();
}

TEST(TerminalBackendPipe, PrintsGoUnchangedToAStandardOutputThatIsNoTerminal) {
  PtyScreen screen(25, 80);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  auto backend = std::make_unique<TerminalBackend>();
  ASSERT_TRUE(backend->Open(screen.TerminalFd(), pipe_fds[1]));
  EXPECT_FALSE(backend->PrintsOnScreen());
  // An escape sequence, a control byte and a high byte: a pipe must get all of them unfiltered.
  // The few bytes fit in the pipe's buffer, so the write does not wait for a reader.
  const std::string bytes = "\nName \x1b[31m\x01\xff";
  backend->PrintOut(bytes.data(), bytes.size());
  // Closed before reading, since read returns 0 and ends the loop only when no write end is open.
  close(pipe_fds[1]);
  std::string got;
  char chunk[64];
  for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;) {
    got.append(chunk, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  EXPECT_EQ(got, bytes);
}

TEST(TerminalBackendPipe, OpenRefusesADescriptorThatIsNoTerminal) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  auto backend = std::make_unique<TerminalBackend>();
  // The test above opens with a pipe as the second descriptor, so it is the first one that has to
  // be a terminal.
  EXPECT_FALSE(backend->Open(pipe_fds[0], pipe_fds[1]));
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

// The name gives columns first, while the two numbers after it give rows first: 132x50 is 50, 132.
struct SizeCase {
  const char* size;  // COLSxROWS
  int rows;
  int cols;
  bool fits;
};

class TerminalBackendSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TerminalBackendSize, ReportsItsSizeAndFitsOnlyAScreenOfAtLeast80By25) {
  PtyScreen screen(GetParam().rows, GetParam().cols);
  auto backend = std::make_unique<TerminalBackend>();
  ASSERT_TRUE(backend->Open(screen.TerminalFd(), screen.TerminalFd()));
  EXPECT_EQ(backend->Fits(kWindowRows, kWindowCols), GetParam().fits);
  // Neither value can be a real size, so finding -1 afterwards shows that a failed ScreenSize
  // leaves its outputs alone.
  int rows = -1;
  int cols = -1;
  // A terminal that reports 0 by 0 does not know its size. ScreenSize then fails, but Fits still
  // says yes, so such a terminal is not refused.
  const bool reported = GetParam().rows > 0;
  EXPECT_EQ(backend->ScreenSize(&rows, &cols), reported);
  EXPECT_EQ(rows, reported ? GetParam().rows : -1);
  EXPECT_EQ(cols, reported ? GetParam().cols : -1);
}

// 80x25 is the smallest that fits; 80x24 and 79x25 each miss it by one, in rows and in columns.
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalBackendSize,
                         ::testing::Values(SizeCase{"80x25", 25, 80, true},
                                           SizeCase{"132x50", 50, 132, true},
                                           SizeCase{"80x24", 24, 80, false},
                                           SizeCase{"79x25", 25, 79, false},
                                           SizeCase{"40x25", 25, 40, false},
                                           SizeCase{"0x0", 0, 0, true}),  // no size reported
                         testing::NameFrom<&SizeCase::size>());

}  // namespace
}  // namespace orvcat
