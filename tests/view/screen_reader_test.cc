// The screen reader in the test's own process, its keys scripted: the state it stands in and the
// rows it draws through the console, from the main menu through the index, a topic, searches,
// back, the keys screen and the check, at the screen's size.

#include "view/screen_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/dump_runs.h"
#include "support/scripted_backend.h"
#include "view/help_book.h"
#include "view/reader_screen.h"
#include "view/reader_state.h"

namespace orvcat::view {
namespace {

using dump::ListId;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string Example() {
  return ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT");
}

// Where a key is pressed: a screen, and the keys that lead there from the main menu.
struct Place {
  view::Screen screen;
  const char* keys;  // from the main menu
};
constexpr Place kPlaces[] = {
    {view::Screen::kMenu, ""},
    {view::Screen::kIndex, "x"},
    {view::Screen::kTList, "t"},
    {view::Screen::kCsaList, "c"},
    {view::Screen::kTopic, "\x1b[B\x1b[B\r"},
    {view::Screen::kCheck, "K"},
};

class ScreenReader : public ::testing::Test {
 protected:
  // Builds the example's catalog from catalog_text, then reads the book with text as its text.
  void Open(const std::string& text, const std::string& catalog_text, int rows = kWindowRows,
            int cols = kWindowCols) {
    testing::BuildCatalog(dir_, "HELP.TXT", catalog_text);
    WriteFileBytes(dir_.File("HELP.TXT"), text);
    // The status line names the files as given: short names, from the test's folder.
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    ASSERT_EQ(OpenHelpBook("HELP.cat", "HELP.TXT", *book_), "");
    backend_.rows = rows;
    backend_.cols = cols;
    OpenConsole(*console_, backend_);
    int window_rows = 0;
    int window_cols = 0;
    ReaderWindowSize(backend_, window_rows, window_cols);
    Window* window = MakeWindow(*console_, window_rows, window_cols, kAttrGrey);
    ASSERT_NE(DisplayWindow(*console_, window, {QueryDisplay(*console_), 0, 0}), nullptr);
    state_ = std::make_unique<ReaderState>(*book_);
  }
  void Open() { Open(Example(), Example()); }
  void TearDown() override { ASSERT_EQ(::chdir(cwd_.c_str()), 0); }

  // Types keys and lets the reader take them, until they run out (or it quits).
  void Type(const std::string& keys) {
    backend_.keys += keys;
    ASSERT_EQ(RunReader(*console_, *state_), 0);
  }

  // Row of the screen last shown, without its trailing blanks.
  std::string Row(int row) const {
    std::string text = CellText(backend_.shown, row, 0, backend_.shown.cols);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  uint8_t Attr(int row, int col) const { return backend_.shown.cells[row][col].attr; }
  int Rows() const { return backend_.shown.rows; }
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    for (int r = 0; r < Rows(); ++r) rows.push_back(Row(r));
    return rows;
  }

  const std::string cwd_ = std::filesystem::current_path().string();
  TempDir dir_;
  std::unique_ptr<HelpBook> book_ = std::make_unique<HelpBook>();
  std::unique_ptr<Console> console_ = std::make_unique<Console>();
  // True when binding's key, pressed at place in set, moves the reader, asks a question, says
  // something or quits.
  bool Acts(KeySet set, const Place& place, const KeyBinding& binding);

  ScriptedBackend backend_;
  std::unique_ptr<ReaderState> state_;
};

constexpr const char* kListPrompt =
    "Enter open  m menu  x index  t T list  c C/S/A  i search  s text  ? keys  q quit";
constexpr const char* kIndexPrompt =
    "Enter open  / names  m menu  x index  t T list  c C/S/A  ? keys  q quit";
constexpr const char* kTopicPrompt =
    "n next  p previous  u up  l back  / find  s search  } next match  ? keys  q quit";

TEST_F(ScreenReader, WalksTheMenuATopicTheIndexSearchesAndBack) {
  Open();
  Type("");
  EXPECT_EQ(state_->now().screen, view::Screen::kMenu);
  EXPECT_EQ(Row(0), "orvcat-view  Main menu");
  EXPECT_EQ(Row(2), "  T  WELCOME");
  EXPECT_EQ(Row(3), "    M  ARRIVALS");
  EXPECT_EQ(Attr(2, 79), kAttrReverse) << "the bar spans the window";
  EXPECT_EQ(Attr(3, 0), kAttrGrey);
  EXPECT_EQ(Row(23), kListPrompt);
  EXPECT_EQ(Row(24), " T WELCOME | 1/10 | HELP.TXT:2 | HELP.cat | offset 13");
  EXPECT_EQ(Attr(24, 79), kAttrReverse);

  // Down twice to BERTHS and open it.
  Type("\x1b[B\x1b[B\r");
  EXPECT_EQ(state_->now().screen, view::Screen::kTopic);
  EXPECT_EQ(state_->now().topic.list, ListId::kMenu);
  EXPECT_EQ(state_->now().topic.index, 2);
  ASSERT_EQ(state_->history().size(), 1u);
  EXPECT_EQ(state_->history()[0].selected, 2);
  EXPECT_EQ(Row(0), "orvcat-view  M BERTHS");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "Each berth has a length, a depth and a list of services.");
  EXPECT_EQ(Row(3), "-- end of the topic --");
  EXPECT_EQ(Attr(3, 0), kAttrCyan);
  EXPECT_EQ(Row(23), kTopicPrompt);
  EXPECT_EQ(Row(24), " M BERTHS | line 1/1, 100% | HELP.TXT:7 | HELP.cat | offset 223");

  // A search in the topic: its prompt, then every match in reverse, letters of either case.
  backend_.keys += "/";
  Type("DEPTH\r");
  EXPECT_EQ(state_->search(), "DEPTH");
  const int depth = static_cast<int>(Row(2).find("depth"));
  EXPECT_EQ(Attr(2, depth - 1), kAttrGrey);
  for (int c = depth; c < depth + 5; ++c) EXPECT_EQ(Attr(2, c), kAttrReverse) << c;
  EXPECT_EQ(Attr(2, depth + 5), kAttrGrey);
  // The only match is shown: the next is none, though the topic cannot scroll to it.
  Type("}");
  EXPECT_EQ(Row(1), "no more matches for DEPTH");
  Type("/tides\r");
  EXPECT_EQ(Row(1), "not found: tides");
  EXPECT_EQ(Attr(1, 0), kAttrReverse);
  // An extended key leaves the notice; a character clears it.
  Type("\x1b[A");
  EXPECT_EQ(Row(1), "not found: tides");

  // Back to the menu, the bar where it was.
  Type("l");
  EXPECT_EQ(state_->now().screen, view::Screen::kMenu);
  EXPECT_TRUE(state_->history().empty());
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Attr(4, 79), kAttrReverse);
  EXPECT_EQ(Attr(2, 79), kAttrGrey);

  // The index: '/' narrows it, each key at once; Backspace takes one back, Esc shows all.
  Type("x/g");
  EXPECT_TRUE(state_->narrowing());
  EXPECT_EQ(state_->typeAhead(), "G");
  EXPECT_EQ(Row(0), "orvcat-view  Index                      names beginning G");
  EXPECT_EQ(Row(1), "Enter keeps these names  Esc shows them all");
  EXPECT_EQ(Row(23), "Names beginning: G");
  EXPECT_EQ(Row(2), "  N  GLOSSARY");
  EXPECT_EQ(Row(3), "");
  Type("z");
  EXPECT_EQ(Row(2), "  (no records)");
  EXPECT_EQ(Row(24), " HELP.TXT | HELP.cat");
  Type("\b");
  EXPECT_EQ(state_->typeAhead(), "G");
  Type("\x1b");
  EXPECT_FALSE(state_->narrowing());
  EXPECT_EQ(state_->typeAhead(), "");
  EXPECT_EQ(Row(3), "  N  INDEX");
  EXPECT_EQ(Row(23), kIndexPrompt);

  // Narrowed names kept with Enter; then Enter opens, back returns to them, Esc shows every
  // name, and Esc again goes back.
  Type("/gq\b\r");
  EXPECT_FALSE(state_->narrowing());
  EXPECT_EQ(state_->typeAhead(), "G");
  EXPECT_EQ(Row(23), kIndexPrompt);
  Type("\r");
  EXPECT_EQ(Row(0), "orvcat-view  N GLOSSARY");
  Type("l");
  EXPECT_EQ(Row(2), "  N  GLOSSARY");
  EXPECT_EQ(Row(3), "");
  Type("\x1b");
  EXPECT_EQ(state_->now().screen, view::Screen::kIndex);
  EXPECT_EQ(Row(3), "  N  INDEX");
  Type("\x1b");
  EXPECT_EQ(state_->now().screen, view::Screen::kMenu);
  EXPECT_TRUE(state_->history().empty());

  // A prompt left with Esc, an empty Enter or the keys' end searches nothing.
  Type("i");
  EXPECT_EQ(Row(1), "");
  Type("ig\x1b");
  EXPECT_EQ(Row(1), "");
  Type("i\r");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(state_->now().screen, view::Screen::kMenu);
  Type(",");
  EXPECT_EQ(Row(1), "no index search yet: i asks for a name");
  Type("igloss\r");
  EXPECT_EQ(state_->now().topic.list, ListId::kN);
  EXPECT_EQ(Row(0), "orvcat-view  N GLOSSARY");
  EXPECT_EQ(Row(3), "Draught: the depth of water a ship needs.");
  Type(",");
  EXPECT_EQ(Row(1), "no more index entries for gloss");
  EXPECT_EQ(Row(0), "orvcat-view  N GLOSSARY");

  // The check on its own screen; back leaves it for where the reader was.
  Type("k");
  EXPECT_EQ(state_->now().screen, view::Screen::kCheck);
  EXPECT_EQ(Row(0), "orvcat-view  Check of the catalog against its text");
  EXPECT_EQ(Row(2), "The catalog matches its text.");
  EXPECT_EQ(Row(3), "-- end of the check --");
  EXPECT_EQ(Row(24), " line 1/1, 100% | HELP.TXT | HELP.cat");
  Type("\x1b");
  EXPECT_EQ(Row(0), "orvcat-view  N GLOSSARY");
  Type("\x1b");
  EXPECT_EQ(state_->now().screen, view::Screen::kMenu);

  // A record without a place is not opened.
  Type("c\x1b[B\r");
  EXPECT_EQ(state_->now().screen, view::Screen::kCsaList);
  EXPECT_EQ(Row(1), "S record SEE ALSO has no place in the catalog");
  EXPECT_EQ(Row(3), "  S  SEE ALSO  (no place in the catalog)");
  EXPECT_EQ(Row(24), " S SEE ALSO | 2/4 | no place in the catalog | HELP.TXT | HELP.cat");

  Type("q");
  EXPECT_EQ(state_->now().screen, view::Screen::kCsaList);
  EXPECT_EQ(backend_.next, backend_.keys.size());
}

// A record whose offset lies past the end of a text that was cut is named as such in its list
// and not opened: the notice says what is wrong with it.
TEST_F(ScreenReader, ARecordPastTheTextsEndIsShownAndNotOpened) {
  const std::string text = Example().substr(0, Example().find("|T|Reports|"));
  Open(text, Example());
  Type("");
  int row = 2;
  while (row < Rows() && Row(row).find("T  REPORTS") == std::string::npos) ++row;
  ASSERT_LT(row, Rows());
  EXPECT_EQ(Row(row), "  T  REPORTS  (no place in the text)");
  std::string down;
  for (int r = 2; r < row; ++r) down += "\x1b[B";
  Type(down + "\r");
  EXPECT_EQ(state_->now().screen, view::Screen::kMenu);
  RecordRef reports{};
  ASSERT_TRUE(FindTopic(*book_, "reports", 'T', reports));
  EXPECT_EQ(state_->message(),
            "T record REPORTS has offset " + std::to_string(RecordOf(*book_, reports).offset) +
                ", beyond the end of HELP.TXT (" + std::to_string(text.size()) + " bytes)");
}

TEST_F(ScreenReader, TheKeysScreenNamesEveryKeyAndAnyKeyLeavesIt) {
  Open();
  Type("t?");
  const std::vector<std::string> keys = {
      "  Keys of orvcat-view",
      "",
      "    Up, Down, PgUp, PgDn, Space,    move the bar, or scroll the topic",
      "    Home, End",
      "    Left, Right                     sideways, with --chop-long-lines",
      "    Tab, Shift+Tab                  the bar on the next, the previous record",
      "    Enter                           open the topic under the bar",
      "    n or ]   next topic   p or [   previous topic   u   up: its group or list",
      "    l, Backspace or Esc             back to where you were",
      "    /   in the index: the names that begin with what you type;",
      "        in a topic: find in it forward",
      "    s   search the whole text from here on, across topics",
      "    } and {                         the next and the previous match",
      "    m   main menu     x   index     t   T list     c   C/S/A list",
      "    i   index search: the first entry whose name matches;",
      "        , the next entry that matches",
      "    g   go to a topic by its name (Tab completes it)",
      "    k or K   check the catalog against the whole text (orvcat-dump's check)",
      "    ?   these keys      q or Q   quit, from every screen",
      "",
      "  In a prompt Enter takes it; Esc, Ctrl+G or an empty Enter leave it.",
      "  q quits; any other key goes back.",
  };
  const std::vector<std::string> screen = Screen();
  for (size_t r = 0; r < keys.size(); ++r) EXPECT_EQ(screen[r], keys[r]) << "row " << r;
  for (int r = static_cast<int>(keys.size()); r < Rows() - 1; ++r) EXPECT_EQ(screen[r], "") << r;
  EXPECT_EQ(Attr(0, 2), kAttrCyan);
  EXPECT_EQ(Attr(2, 4), kAttrGrey);
  // Any key but q goes back, even one that is a command elsewhere.
  Type("x");
  EXPECT_EQ(state_->now().screen, view::Screen::kTList);
  EXPECT_EQ(Row(0), "orvcat-view  T list");
}

struct WayOutCase {
  const char* what;
  const char* keys;  // from the main menu to the screen or prompt
  view::Screen afterEsc;
  bool quitsWithQ;  // false where q is a letter typed
};

TEST_F(ScreenReader, QQuitsEveryScreenAndEscLeavesEveryPrompt) {
  const WayOutCase cases[] = {
      {"main menu", "", view::Screen::kMenu, true},
      {"index", "x", view::Screen::kMenu, true},
      {"T list", "t", view::Screen::kMenu, true},
      {"C/S/A list", "c", view::Screen::kMenu, true},
      {"topic", "\r", view::Screen::kMenu, true},
      {"check", "k", view::Screen::kMenu, true},
      {"keys", "?", view::Screen::kMenu, true},
      {"narrowing the index", "x/g", view::Screen::kIndex, false},
      {"index search prompt", "igl", view::Screen::kMenu, false},
      {"topic search prompt", "\r/dep", view::Screen::kTopic, false},
  };
  Open();
  for (const WayOutCase& c : cases) {
    SCOPED_TRACE(c.what);
    state_ = std::make_unique<ReaderState>(*book_);
    // q, then a key that must stay unread when q quit.
    backend_.keys += c.keys;
    Type("qm");
    EXPECT_EQ(backend_.next == backend_.keys.size() - 1, c.quitsWithQ);
    state_ = std::make_unique<ReaderState>(*book_);
    Type(std::string(c.keys) + "\x1b");
    EXPECT_EQ(state_->now().screen, c.afterEsc);
    EXPECT_FALSE(state_->narrowing());
    EXPECT_EQ(state_->typeAhead(), "");
    EXPECT_EQ(state_->search(), "");
    EXPECT_EQ(Row(1), "") << "nothing was searched";
  }
}

struct MoveCase {
  const char* what;
  const char* keys;
  int selected;  // on the main menu, 10 records, 21 rows to a page
  int top;
};

TEST_F(ScreenReader, MovesTheBarWithinTheList) {
  const MoveCase cases[] = {
      {"up at the top", "\x1b[A", 0, 0},
      {"end", "\x1b[F", 9, 0},
      {"down past the end", "\x1b[F\x1b[B\x1b[B", 9, 0},
      // The page moves the top with the bar: the last record alone at the top.
      {"page down", "\x1b[6~", 9, 9},
      {"space", " ", 9, 0},
      {"home after end", "\x1b[F\x1b[H", 0, 0},
      {"page up", "\x1b[B\x1b[B\x1b[5~", 0, 0},
  };
  Open();
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    Type("m");
    Type(c.keys);
    EXPECT_EQ(state_->now().selected, c.selected);
    EXPECT_EQ(state_->now().top, c.top);
    EXPECT_EQ(Attr(2 + c.selected - c.top, 79), kAttrReverse);
  }
}

TEST_F(ScreenReader, DrawsAtTheScreensSizeWithinTheCellStorage) {
  struct SizeCase {
    int screenRows, screenCols, rows, cols;
  };
  for (const SizeCase& c : {SizeCase{30, 100, 30, 100}, SizeCase{400, 900, 160, 400}}) {
    SCOPED_TRACE(c.screenRows);
    backend_ = ScriptedBackend();
    Open(Example(), Example(), c.screenRows, c.screenCols);
    Type("");
    EXPECT_EQ(backend_.shown.rows, c.rows);
    EXPECT_EQ(backend_.shown.cols, c.cols);
    // Wider than 80, the label 80 columns leave out.
    EXPECT_EQ(Row(c.rows - 2),
              "Enter open  m menu  x index  t T list  c C/S/A  i search  s text  g go to  ? keys  "
              "q quit");
    EXPECT_EQ(Row(c.rows - 1), " T WELCOME | 1/10 | HELP.TXT:2 | HELP.cat | offset 13");
    EXPECT_EQ(Attr(c.rows - 1, c.cols - 1), kAttrReverse);
    // The screen grows: the window follows at the next screen drawn.
    backend_.rows += 4;
    Type("\x1b[B");
    EXPECT_EQ(backend_.shown.rows, std::min(c.rows + 4, kWindowMaxRows));
  }
}

// A line longer than a read is one line again, wrapped at the window's width with a mark in the
// last column of each row it goes on from; a search finds a word the read cut.
TEST_F(ScreenReader, LongLinesWrapAtTheWindowsWidth) {
  const std::string line = std::string(76, 'r') + " colour word";  // a read ends in "colour"
  const std::string text = "|T|Long|\r\n" + line + "\r\nnext\r\n";
  for (const int cols : {80, 160}) {
    SCOPED_TRACE(cols);
    backend_ = ScriptedBackend();
    Open(text, text, 25, cols);
    Type("\r/colour\r");
    ASSERT_EQ(state_->rows().size(), 2u);
    EXPECT_EQ(state_->rows()[0], line);
    if (cols == 80) {
      EXPECT_EQ(Row(2), line.substr(0, 79) + "\\");
      EXPECT_EQ(Attr(2, 79), kAttrCyan);
      EXPECT_EQ(Row(3), line.substr(79));
      EXPECT_EQ(Row(4), "next");
      // The match, split by the cut, in reverse on both rows.
      for (int c = 77; c < 79; ++c) EXPECT_EQ(Attr(2, c), kAttrReverse) << c;
      for (int c = 0; c < 4; ++c) EXPECT_EQ(Attr(3, c), kAttrReverse) << c;
      EXPECT_EQ(Attr(3, 4), kAttrGrey);
    } else {
      EXPECT_EQ(Row(2), line);
      EXPECT_EQ(Row(3), "next");
    }
    EXPECT_EQ(Row(1), "") << "found";
  }
}

struct StepCase {
  const char* keys;  // from the main menu
  const char* title;
  const char* notice;
};

// The topic steps of the reading order, up, the search of the whole text and the go-to, each
// from the main menu afresh.
TEST_F(ScreenReader, StepsSearchesAndGoesToTopicsAcrossTheText) {
  const StepCase cases[] = {
      // BERTHS, the group's third record.
      {"\x1b[B\x1b[B\rn", "orvcat-view  M FIRST STEPS", ""},
      {"\x1b[B\x1b[B\r]", "orvcat-view  M FIRST STEPS", ""},
      {"\x1b[B\x1b[B\rp", "orvcat-view  M ARRIVALS", ""},
      {"\x1b[B\x1b[B\ru", "orvcat-view  T WELCOME", ""},
      {"\ru", "orvcat-view  Main menu", ""},
      {"\x1b[F\rn", "orvcat-view  M WEEKLY PLAN", "the last topic of the main menu"},
      {"\rp", "orvcat-view  T WELCOME", "the first topic of the main menu"},
      {"x\x1b[B\rp", "orvcat-view  N GLOSSARY", ""},
      {"x\x1b[B\rn", "orvcat-view  N INDEX", "the last topic of the index"},
      {"x\x1b[B\ru", "orvcat-view  Index", ""},
      {"c\rn", "orvcat-view  C CONTENTS", "the last topic of the C/S/A list"},
      // The first match is in SEE ALSO's text, which no topic shows, then a marker line.
      {"stide\r", "orvcat-view  T TIDES", ""},
      {"stide\r}", "orvcat-view  T TIDES", "not found after here: tide"},
      {"sHARBOUR\r}", "orvcat-view  M FIRST STEPS", ""},
      {"szebra\r", "orvcat-view  Main menu", "not found after here: zebra"},
      // Back through the whole text: the topic of the match before opened, S and A text and
      // marker lines passed over as on the way on.
      {"sHARBOUR\r{", "orvcat-view  T WELCOME", "not found before here: HARBOUR"},
      {"sHARBOUR\r}{", "orvcat-view  T WELCOME", ""},
      {"stide\rn{", "orvcat-view  T TIDES", ""},
      {"stide\rn{{", "orvcat-view  T TIDES", "not found before here: tide"},
      {"\r}", "orvcat-view  T WELCOME", "no search yet: / finds in the topic, s in the whole text"},
      {"x\r/depth\r{", "orvcat-view  N GLOSSARY", "no earlier match for depth"},
      {"ghi\t\r", "orvcat-view  M HIGH WATER", ""},
      {"gglo\t\r", "orvcat-view  N GLOSSARY", ""},
      {"gxyz\r", "orvcat-view  Main menu", "no topic named xyz"},
      // An empty prompt is left: nothing searched, nothing opened.
      {"s\r", "orvcat-view  Main menu", ""},
      {"g\r", "orvcat-view  Main menu", ""},
      {"\rs\x07", "orvcat-view  T WELCOME", ""},
  };
  Open();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.keys);
    state_ = std::make_unique<ReaderState>(*book_);
    Type(c.keys);
    EXPECT_EQ(Row(0), c.title);
    EXPECT_EQ(Row(1), c.notice);
  }
  // Up from an N record puts the bar on it in the index; a match opens with its line on top.
  state_ = std::make_unique<ReaderState>(*book_);
  Type("x\x1b[B\ru");
  EXPECT_EQ(state_->now().selected, 1);
  state_ = std::make_unique<ReaderState>(*book_);
  Type("sthe berth plan\r");
  EXPECT_EQ(Row(0), "orvcat-view  T REPORTS");
  EXPECT_EQ(Row(2), "Reports print the berth plan for a day or a week.");
  // Back from the last match: over a topic between, to the match's line on top; a match in the
  // topic shown goes to its line without opening it again.
  Type("sday\r}");
  EXPECT_EQ(Row(0), "orvcat-view  M WEEKLY PLAN");
  Type("{{");
  EXPECT_EQ(Row(0), "orvcat-view  T REPORTS");
  EXPECT_EQ(Row(2), "Reports print the berth plan for a day or a week.");
  state_ = std::make_unique<ReaderState>(*book_);
  Type("shelp\r}");
  EXPECT_EQ(Row(0), "orvcat-view  T WELCOME");
  EXPECT_EQ(Row(1), "");
  // The match on the topic's last line stays below the top; the search goes on after it, and
  // back from it to the line above in the same topic, opened once.
  Type("}");
  EXPECT_EQ(Row(0), "orvcat-view  N INDEX");
  Type("{");
  EXPECT_EQ(Row(0), "orvcat-view  T WELCOME");
  const size_t opened = state_->history().size();
  Type("{");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(state_->history().size(), opened);
  Type("{");
  EXPECT_EQ(Row(0), "orvcat-view  T WELCOME");
  EXPECT_EQ(Row(1), "not found before here: help");
}

// A word that runs across two reads of a long line (80 characters a read) is found on the way
// on and back, on the text's last line too, which has no LF.
TEST_F(ScreenReader, FindsAWordAcrossTheReadsOfALongLine) {
  const std::string text = "|T|Tides|\r\n" + std::string(77, 'x') + " harbour " +
                           std::string(200, 'y') + "\r\n|T|Ports|\r\n" + std::string(150, 'z') +
                           " lighthouse";
  Open(text, text);
  state_ = std::make_unique<ReaderState>(*book_);
  Type("sharbour\r");
  EXPECT_EQ(Row(0), "orvcat-view  T TIDES");
  EXPECT_EQ(Row(1), "");
  Type("slighthouse\r");
  EXPECT_EQ(Row(0), "orvcat-view  T PORTS");
  EXPECT_EQ(Row(1), "");
  Type("sharbour\r");
  EXPECT_EQ(Row(1), "not found after here: harbour");
  Type("{");
  EXPECT_EQ(Row(0), "orvcat-view  T TIDES");
  EXPECT_EQ(Row(1), "");
  state_ = std::make_unique<ReaderState>(*book_);
  Type("sharbours\r");
  EXPECT_EQ(Row(1), "not found after here: harbours");
}

// With a vi user's keys: j and k move, g and G go to the ends, n and N step through matches,
// ] and [ through topics, o goes to a topic, K checks; the hint row and keys screen say so.
TEST_F(ScreenReader, ViKeysMoveFindAndStep) {
  Open();
  state_ = std::make_unique<ReaderState>(*book_, KeySet::kVi);
  Type("jj");
  EXPECT_EQ(state_->now().selected, 2);
  Type("k");
  EXPECT_EQ(state_->now().selected, 1);
  Type("G");
  EXPECT_EQ(state_->now().selected, 9);
  Type("g");
  EXPECT_EQ(state_->now().selected, 0);
  EXPECT_EQ(Row(23),
            "Enter open  m menu  x index  t T list  c C/S/A  i search  s text  ? keys  q quit");
  Type("x\x1b[B\r/e\r");
  EXPECT_EQ(Row(0), "orvcat-view  N INDEX");
  EXPECT_EQ(Row(23),
            "] next  [ previous  u up  l back  / find  s search  } next match  ? keys  q quit");
  Type("n");
  EXPECT_EQ(Row(1), "no more matches for e");
  Type("N");
  EXPECT_EQ(Row(1), "no earlier match for e");
  Type("[");
  EXPECT_EQ(Row(0), "orvcat-view  N GLOSSARY");
  Type("]");
  EXPECT_EQ(Row(0), "orvcat-view  N INDEX");
  Type("ohigh water\r");
  EXPECT_EQ(Row(0), "orvcat-view  M HIGH WATER");
  Type("K");
  EXPECT_EQ(state_->now().screen, view::Screen::kCheck);
  Type("?");
  const std::vector<std::string> screen = Screen();
  EXPECT_NE(std::find(screen.begin(), screen.end(),
                      "    j and k   a line down and up   g and G   the top and the bottom"),
            screen.end());
  EXPECT_EQ(std::find(screen.begin(), screen.end(),
                      "    g   go to a topic by its name (Tab completes it)"),
            screen.end());
}

// Cut at the width, a long line ends in a mark and Right and Left show it half a width at a
// time; Tab and Shift+Tab move the bar round the entries that have a place.
TEST_F(ScreenReader, ChoppedLinesShiftSidewaysAndTabMovesTheBar) {
  const std::string line = std::string(40, 'a') + std::string(40, 'b') + std::string(18, 'c');
  const std::string text = "|T|Long|\r\n" + line + "\r\n|C|One|\r\n|S|Two|\r\n|C|Three|\r\n";
  Open(text, text);
  state_ = std::make_unique<ReaderState>(*book_, KeySet::kDefault, true);
  Type("\r");
  EXPECT_EQ(Row(2), line.substr(0, 79) + "$");
  Type("\x1b[C");
  EXPECT_EQ(Row(2), line.substr(40));
  Type("\x1b[C\x1b[D\x1b[D\x1b[D");
  EXPECT_EQ(Row(2), line.substr(0, 79) + "$");
  Type("c\t");
  EXPECT_EQ(state_->now().selected, 2) << "past S TWO, which has no place";
  Type("\t");
  EXPECT_EQ(state_->now().selected, 0) << "round from the last";
  Type("\x1b[Z");
  EXPECT_EQ(state_->now().selected, 2);
}

bool InKeySet(const KeyBinding& binding, KeySet set) {
  return binding.sets == InSets::kBoth || (binding.sets == InSets::kVi) == (set == KeySet::kVi);
}

// How the keys screen names binding's key.
std::string KeyWord(const KeyBinding& binding) {
  switch (binding.name) {
    case KeyName::kUp:
      return "Up";
    case KeyName::kDown:
      return "Down";
    case KeyName::kPageUp:
      return "PgUp";
    case KeyName::kPageDown:
      return "PgDn";
    case KeyName::kHome:
      return "Home";
    case KeyName::kEnd:
      return "End";
    case KeyName::kLeft:
      return "Left";
    case KeyName::kRight:
      return "Right";
    case KeyName::kBackTab:
      return "Shift+Tab";
    case KeyName::kOther:
      break;
  }
  switch (binding.code) {
    case ' ':
      return "Space";
    case '\t':
      return "Tab";
    case '\r':
    case '\n':  // Ctrl+J, the other code of Enter
      return "Enter";
    case kBackspace:
      return "Backspace";
    case 27:
      return "Esc";
    default:
      return std::string(1, static_cast<char>(binding.code));
  }
}

// The words of rows, split at blanks, a comma or semicolon ending one dropped.
std::vector<std::string> Words(const std::vector<std::string>& rows) {
  std::vector<std::string> words;
  for (const std::string& row : rows) {
    size_t at = 0;
    while ((at = row.find_first_not_of(' ', at)) != std::string::npos) {
      const size_t end = std::min(row.find(' ', at), row.size());
      std::string word = row.substr(at, end - at);
      if (word.size() > 1 && (word.back() == ',' || word.back() == ';')) word.pop_back();
      words.push_back(word);
      at = end;
    }
  }
  return words;
}

bool ScreenReader::Acts(KeySet set, const Place& place, const KeyBinding& binding) {
  state_ = std::make_unique<ReaderState>(*book_, set);
  Type(place.keys);
  EXPECT_EQ(state_->now().screen, place.screen);
  const Standpoint before = state_->now();
  const size_t history = state_->history().size();
  bool quit = false;
  const Key key{binding.code, binding.code == 0 ? kScanExtended : kScanNone, binding.name};
  const Question question = state_->Act(key, 21, quit);
  const Standpoint& after = state_->now();
  const bool moved = after.screen != before.screen || after.selected != before.selected ||
                     after.top != before.top || after.topic.list != before.topic.list ||
                     after.topic.index != before.topic.index || state_->history().size() != history;
  return quit || question != Question::kNone || moved || !state_->message().empty() ||
         state_->narrowing();
}

// No hint row names a key that does nothing on its screen: each key a hint row labels, pressed
// there, moves the reader, asks a question, says something or quits.
TEST_F(ScreenReader, EveryKeyAHintRowNamesDoesSomethingThere) {
  Open();
  for (const KeySet set : {KeySet::kDefault, KeySet::kVi}) {
    for (const Place& place : kPlaces) {
      for (const KeyBinding& binding : KeyTable()) {
        if (binding.label == nullptr || !InKeySet(binding, set) ||
            (binding.screens & ScreenBit(place.screen)) == 0)
          continue;
        SCOPED_TRACE(std::string(binding.label) + " on screen " +
                     std::to_string(static_cast<int>(place.screen)));
        EXPECT_TRUE(Acts(set, place, binding));
      }
    }
  }
}

// And no key that does something on a screen is hidden: its label is on that screen's hint row
// (at a width that drops none) or the keys screen names it.
TEST_F(ScreenReader, EveryKeyThatActsIsNamedOnItsHintRowOrTheKeysScreen) {
  Open();
  for (const KeySet set : {KeySet::kDefault, KeySet::kVi}) {
    const std::vector<std::string> named = Words(KeysScreenRows(set));
    for (const Place& place : kPlaces) {
      const std::string hints = PromptRow(place.screen, 1000, set);
      for (const KeyBinding& binding : KeyTable()) {
        if (!InKeySet(binding, set) ||
            ActionOf({binding.code, 0, binding.name}, set) != binding.action)
          continue;  // a key the set takes for another action
        const std::string word = KeyWord(binding);
        SCOPED_TRACE(word + " on screen " + std::to_string(static_cast<int>(place.screen)));
        if (!Acts(set, place, binding)) continue;
        const bool labelled = binding.label != nullptr &&
                              (binding.screens & ScreenBit(place.screen)) != 0 &&
                              hints.find(binding.label) != std::string::npos;
        EXPECT_TRUE(labelled || std::find(named.begin(), named.end(), word) != named.end());
      }
    }
  }
}

// Tab in the go-to prompt: on to the longest beginning the names share, then the names.
TEST_F(ScreenReader, GoToCompletesNamesThenSaysThem) {
  Open();
  const struct {
    const char* typed;
    const char* completed;
    const char* said;
  } cases[] = {
      {"w", "WE", ""},
      {"WE", "WE", "2 names begin so: WELCOME, WEEKLY PLAN"},
      {"glo", "GLOSSARY", ""},
      {"GLOSSARY", "GLOSSARY", "1 name begins so: GLOSSARY"},
      {"see", "see", "no name begins so"},  // SEE ALSO has no place
  };
  for (const auto& c : cases) {
    std::string text = c.typed;
    EXPECT_EQ(state_->CompleteName(text), c.said) << c.typed;
    EXPECT_EQ(text, c.completed) << c.typed;
  }
}

TEST_F(ScreenReader, TheSecondCheckShowsWhatTheFirstShowed) {
  // A line in front moves every record: the check finds each stale.
  const std::string text = Example();
  Open("Preface.\r\n" + text, text);
  Type("k");
  const std::vector<std::string> first_rows = state_->rows();
  const std::vector<std::string> first_screen = Screen();
  ASSERT_GT(first_rows.size(), 1u);
  EXPECT_NE(first_rows.back(), "The catalog matches its text.");
  Type("lk");
  EXPECT_EQ(state_->rows(), first_rows);
  EXPECT_EQ(Screen(), first_screen);
  // And the third, after a topic was read between.
  Type("l\r");
  Type("k");
  EXPECT_EQ(state_->rows(), first_rows);
}

}  // namespace
}  // namespace orvcat::view
