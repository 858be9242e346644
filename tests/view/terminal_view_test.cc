// orvcat-view on a terminal, read through the pseudo-terminal harness: the main menu, a topic,
// back, an index search and a search in the topic, with a resize and a Ctrl+Z on the way, at
// 80 x 25 and on a larger terminal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/pty_screen.h"

namespace orvcat::testing {
namespace {

constexpr CellColours kReverse{0, 7};
constexpr CellColours kGrey{7, 0};

struct TerminalSize {
  const char* size;  // ROWSxCOLS
  int rows;
  int cols;
};

class TerminalView : public ::testing::TestWithParam<TerminalSize> {
 protected:
  TerminalView() : screen_(GetParam().rows, GetParam().cols) {}

  // Waits until row shows text from column 0.
  void ExpectRow(int row, const std::string& text) {
    ASSERT_TRUE(screen_.WaitForTextAt(row, 0, text)) << screen_.Dump();
  }

  // Waits until the status line, in reverse, begins with text on the bottom row of a window
  // of rows x cols: the last column in reverse, the one beyond (if any) not.
  void ExpectStatusLine(int rows, int cols, const std::string& text) {
    ASSERT_TRUE(screen_.WaitUntil([&] {
      return screen_.Text(rows - 1, 0, static_cast<int>(text.size())) == text &&
             screen_.ColoursAt(rows - 1, cols - 1) == kReverse;
    })) << screen_.Dump();
    EXPECT_NE(screen_.ColoursAt(rows - 2, 0), kReverse) << "the status line is not the bottom row";
  }

  TempDir dir_;
  PtyScreen screen_;
};

TEST_P(TerminalView, WalksTheMenusTopicsAndSearches) {
  BuildCatalog(dir_, "HELP.TXT",
               ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT"));
  // A shell with job control runs a program without arguments: a script hands them over.
  const std::string script = dir_.File("view.sh");
  WriteFileBytes(script, "#!/bin/sh\nexec '" + std::string(ORVCAT_VIEW_BINARY) + "' HELP.TXT\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  ASSERT_TRUE(screen_.Start(script, dir_.path(), {.jobControl = true}));

  ExpectRow(0, "orvcat-view  Main menu");
  ExpectRow(2, "  T  WELCOME");
  ExpectRow(3, "    M  ARRIVALS");
  EXPECT_EQ(screen_.ColoursAt(2, 5), kReverse) << "the bar stands on the first record";
  // The window is the whole terminal: the status line on its bottom row, as wide as it is.
  ExpectStatusLine(GetParam().rows, GetParam().cols,
                   " T WELCOME | 1/10 | HELP.TXT:2 | HELP.cat | offset 13");
  EXPECT_EQ(screen_.ColoursAt(2, GetParam().cols - 1), kReverse) << "the bar spans the terminal";

  // Down to BERTHS, the group's second record, and open it.
  screen_.Type("\x1B[B\x1B[B");
  ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.ColoursAt(4, 7) == kReverse; }))
      << screen_.Dump();
  screen_.Type("\r");
  ExpectRow(0, "orvcat-view  M BERTHS");
  ExpectRow(2, "Each berth has a length, a depth and a list of services.");
  ExpectRow(3, "-- end of the topic --");
  const std::string berths_status =
      " M BERTHS | line 1/1, 100% | HELP.TXT:7 | HELP.cat | offset 223";
  ExpectStatusLine(GetParam().rows, GetParam().cols, berths_status);

  // A new size redraws the screen at that size, by itself; a stop and continue keep it.
  const int rows = GetParam().rows + 5;
  const int cols = GetParam().cols + 10;
  screen_.Resize(rows, cols);
  ExpectStatusLine(rows, cols, berths_status);
  ExpectRow(2, "Each berth has a length, a depth and a list of services.");
  // Below 80 x 25 one line says so, until the terminal is large enough again.
  screen_.Resize(20, 70);
  ASSERT_TRUE(
      screen_.WaitForText("orvcat-view needs 80 columns, 25 rows; now 70 columns, 20 rows."))
      << screen_.Dump();
  screen_.Resize(rows, cols);
  ExpectStatusLine(rows, cols, berths_status);
  screen_.Type("\x1A");
  ASSERT_TRUE(screen_.WaitForText(kStoppedMark)) << screen_.Dump();
  EXPECT_TRUE(SameMode(screen_.ModeNow(), screen_.ModeBefore()));
  screen_.Type("fg\n");
  ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.Text(0, 0, 21) == "orvcat-view  M BERTHS"; }))
      << screen_.Dump();
  ExpectRow(2, "Each berth has a length, a depth and a list of services.");
  ExpectStatusLine(rows, cols, berths_status);

  // Back to the menu, the bar where it was.
  screen_.Type("l");
  ExpectRow(0, "orvcat-view  Main menu");
  ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.ColoursAt(4, 7) == kReverse; }))
      << screen_.Dump();
  EXPECT_EQ(screen_.ColoursAt(2, 5), kGrey);

  // An index search by the name's beginning, then a search in its topic.
  screen_.Type("i");
  ExpectRow(rows - 2, "Index search:");
  screen_.Type("gloss\r");
  ExpectRow(0, "orvcat-view  N GLOSSARY");
  ExpectRow(2, "Berth: a place where a ship lies alongside.");
  screen_.Type("/");
  ExpectRow(rows - 2, "/");
  screen_.Type("DEPTH\r");
  // The topic's last rows are all shown already: the match stays on its row, shown in reverse.
  ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.ColoursAt(3, 13) == kReverse; }))
      << screen_.Dump();
  ExpectRow(3, "Draught: the depth of water a ship needs.");
  EXPECT_EQ(screen_.ColoursAt(3, 17), kReverse);
  EXPECT_EQ(screen_.ColoursAt(3, 12), kGrey);
  EXPECT_EQ(screen_.ColoursAt(3, 18), kGrey);

  // The whole check, on its own screen, and back.
  screen_.Type("k");
  ExpectRow(0, "orvcat-view  Check of the catalog against its text");
  ExpectRow(2, "The catalog matches its text.");
  screen_.Type("l");
  ExpectRow(0, "orvcat-view  N GLOSSARY");

  screen_.Type("q");
  EXPECT_EQ(screen_.WaitForExit(), 0);
  EXPECT_TRUE(SameMode(screen_.ModeNow(), screen_.ModeBefore()))
      << "the terminal's mode was not handed back";
  EXPECT_TRUE(screen_.CursorVisible());
}

struct WayOut {
  const char* what;
  const char* keys;  // typed once the main menu shows
  int signal;        // sent then, when not 0
  int status;
};

// The viewer draws on the alternate screen: whichever way it ends, the shell's screen comes
// back as it was, the cursor shown and no cell left in reverse. The index lets q through.
TEST_P(TerminalView, LeavesTheShellsScreenAsItFoundIt) {
  BuildCatalog(dir_, "HELP.TXT",
               ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT"));
  const std::string script = dir_.File("view.sh");
  WriteFileBytes(script, "#!/bin/sh\nprintf 'shell line\\r\\n'\nexec '" +
                             std::string(ORVCAT_VIEW_BINARY) + "' HELP.TXT\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  const WayOut ways[] = {
      {"q in the index", "xq", 0, 0},
      {"q from an index search left with Esc", "i", 0, 0},
      {"Ctrl+C", "\r", SIGINT, 130},
      {"SIGTERM", "", SIGTERM, 143},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.what);
    PtyScreen screen(GetParam().rows, GetParam().cols);
    ASSERT_TRUE(screen.Start(script, dir_.path()));
    ASSERT_TRUE(screen.WaitForTextAt(0, 0, "orvcat-view  Main menu")) << screen.Dump();
    EXPECT_TRUE(screen.AltScreen());
    screen.Type(way.keys);
    if (way.signal != 0) {
      screen.Drain();
      screen.Signal(way.signal);
    } else if (std::string(way.keys) == "i") {
      // Esc alone, not the start of a key's sequence: typed after the prompt shows.
      ASSERT_TRUE(screen.WaitForTextAt(GetParam().rows - 2, 0, "Index search:")) << screen.Dump();
      screen.Type("\x1b");
      ASSERT_TRUE(screen.WaitForTextAt(GetParam().rows - 2, 0, "Enter open")) << screen.Dump();
      screen.Type("q");
    }
    EXPECT_EQ(screen.WaitForExit(), way.status) << screen.Dump();
    screen.Drain();
    EXPECT_FALSE(screen.AltScreen());
    EXPECT_EQ(screen.Text(0, 0, 10), "shell line") << screen.Dump();
    EXPECT_EQ(screen.Cursor(), (ScreenPos{1, 0}));
    for (int row = 0; row < GetParam().rows; ++row) {
      for (int col = 0; col < GetParam().cols; ++col) {
        ASSERT_FALSE(screen.ReverseAt(row, col)) << row << "," << col << screen.Dump();
      }
    }
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_TRUE(SameMode(screen.ModeNow(), screen.ModeBefore()));
  }
}

struct KeyStep {
  const char* keys;  // typed once the step before has shown; an Esc alone is a step alone
  int row;           // where the text shows: from the top, or -2 the hint row, -1 the status
  const char* text;  // from column 0
};

class TerminalKeys : public ::testing::TestWithParam<TerminalSize> {};

// A walk through the keys of the table on a real terminal: the index left with q's neighbours,
// Esc out of each prompt and narrowing, Tab over the menu, the topic steps, the search of the
// whole text forward and back, back, the go-to left with Ctrl+G and completed with Tab, the
// status line, q at the end.
TEST_P(TerminalKeys, EveryKeyOfTheTableDoesWhatItsHintSays) {
  TempDir dir;
  BuildCatalog(dir, "HELP.TXT",
               ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT"));
  const std::string script = dir.File("view.sh");
  WriteFileBytes(script, "#!/bin/sh\nexec '" + std::string(ORVCAT_VIEW_BINARY) + "' HELP.TXT\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  const int rows = GetParam().rows;
  const KeyStep steps[] = {
      {"", 0, "orvcat-view  Main menu"},
      {"x", 0, "orvcat-view  Index"},
      {"/", -2, "Names beginning:"},
      {"gl", 2, "  N  GLOSSARY"},
      {"\x1b", -2, "Enter open  / names  m menu"},
      {"i", -2, "Index search:"},
      {"\x1b", -2, "Enter open  / names  m menu"},
      {"\r", 0, "orvcat-view  N GLOSSARY"},
      {",", 1, "no index search yet: i asks for a name"},
      {"m", 0, "orvcat-view  Main menu"},
      {"\t", -1, " M ARRIVALS | 2/10"},
      {"\x1b[Z", -1, " T WELCOME | 1/10"},
      {"\x1b[B\x1b[B\r", 0, "orvcat-view  M BERTHS"},
      {"n", 0, "orvcat-view  M FIRST STEPS"},
      {"pp", 0, "orvcat-view  M ARRIVALS"},
      {"u", 0, "orvcat-view  T WELCOME"},
      {"/", -2, "/"},
      {"\x1b", -2, "n next  p previous  u up  l back"},
      {"s", -2, "Search the text:"},
      {"\x1b", -2, "n next  p previous  u up  l back"},
      {"stide\r", 0, "orvcat-view  T TIDES"},
      {"n", 0, "orvcat-view  M HIGH WATER"},
      {"{", 0, "orvcat-view  T TIDES"},
      {"}", 1, "not found after here: tide"},
      {"l", 0, "orvcat-view  M HIGH WATER"},
      {"g", -2, "Go to topic:"},
      {"\x1b", -2, "n next  p previous  u up  l back"},
      {"g", -2, "Go to topic:"},
      {"\x07", -2, "n next  p previous  u up  l back"},
      {"ghi\t", -2, "Go to topic: HIGH WATER"},
      {"\r", 0, "orvcat-view  M HIGH WATER"},
      {"", -1, " M HIGH WATER | line 1/1, 100% | HELP.TXT:22 | HELP.cat | offset 724"},
  };
  PtyScreen screen(rows, GetParam().cols);
  ASSERT_TRUE(screen.Start(script, dir.path()));
  for (const KeyStep& step : steps) {
    SCOPED_TRACE(step.keys);
    screen.Type(step.keys);
    const int row = step.row >= 0 ? step.row : rows + step.row;
    ASSERT_TRUE(screen.WaitForTextAt(row, 0, step.text)) << screen.Dump();
  }
  screen.Type("q");
  EXPECT_EQ(screen.WaitForExit(), 0);
  EXPECT_FALSE(screen.AltScreen());
}

// With --vi-keys on a real terminal: j, G and g move the bar, / finds and n goes on to the next
// match until there is none.
TEST(TerminalViKeys, MoveFindAndStepAsAViUserTypes) {
  TempDir dir;
  BuildCatalog(dir, "HELP.TXT",
               ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT"));
  const std::string script = dir.File("view.sh");
  WriteFileBytes(script,
                 "#!/bin/sh\nexec '" + std::string(ORVCAT_VIEW_BINARY) + "' --vi-keys HELP.TXT\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  PtyScreen screen(25, 80);
  ASSERT_TRUE(screen.Start(script, dir.path()));
  ASSERT_TRUE(screen.WaitForTextAt(0, 0, "orvcat-view  Main menu")) << screen.Dump();
  const struct {
    const char* keys;
    int barRow;
  } moves[] = {{"jj", 4}, {"k", 3}, {"G", 11}, {"g", 2}};
  for (const auto& move : moves) {
    screen.Type(move.keys);
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ColoursAt(move.barRow, 79) == kReverse; }))
        << move.keys << screen.Dump();
  }
  screen.Type("\r");
  ASSERT_TRUE(screen.WaitForTextAt(0, 0, "orvcat-view  T WELCOME")) << screen.Dump();
  screen.Type("/help\r");
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.ColoursAt(2, 15) == kReverse; }))
      << screen.Dump();
  screen.Type("nn");
  ASSERT_TRUE(screen.WaitForTextAt(1, 0, "no more matches for help")) << screen.Dump();
  screen.Type("q");
  EXPECT_EQ(screen.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalKeys,
                         ::testing::Values(TerminalSize{"25x80", 25, 80},
                                           TerminalSize{"50x160", 50, 160}),
                         NameFrom<&TerminalSize::size>());

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalView,
                         ::testing::Values(TerminalSize{"25x80", 25, 80},
                                           TerminalSize{"30x100", 30, 100}),
                         NameFrom<&TerminalSize::size>());

}  // namespace
}  // namespace orvcat::testing
