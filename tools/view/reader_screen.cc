/*
 * Draws the reader's window from its state and runs the one-line prompt. DrawReader makes the
 * window at the screen's size, settles the state to it, and only then calls DrawList, DrawTopic or
 * DrawKeys, with the notice and the cursor last; showing is held until all is drawn. AskOnPrompt
 * writes over the prompt and notice rows of that window, feeds keys to a PromptLine and calls
 * DrawReader again after a resize. It therefore needs a window that is already made.
 */
#include "view/reader_screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "view/key_table.h"
#include "view/prompt_line.h"
#include "view/status_line.h"

namespace orvcat::view {
namespace {

// Rows of the window: a title, a notice, the body, a line of keys or a prompt, and the status
// line at the bottom.
constexpr int kTitleRow = 0;
constexpr int kNoticeRow = 1;
// The body lies between the title and notice above and the prompt and status line below: in a
// window of 25 rows it is rows 2 to 22, the 21 that BodyRows gives as 25 - 4.
constexpr int kBodyTop = 2;
constexpr int kTypeAheadCol = 40;
constexpr int kKeysCol = 2;
constexpr int kFieldStorage = 41;
// Indexed by the value of Screen, so the order must follow the first four screens of that enum.
constexpr const char* kListTitles[] = {"Main menu", "Index", "T list", "C/S/A list"};
constexpr const char* kNarrowPrompt = "Names beginning: ";
constexpr const char* kNarrowHint = "Enter keeps these names  Esc shows them all";
// Ends a row whose line goes on in the next, as a terminal's reader marks a continued line.
constexpr const char* kContinuedMark = "\\";
constexpr const char* kPromptHint = "Enter takes it  Esc cancels";

int PromptRowOf(const Window& window) {
  return window.rows - 2;
}

int StatusRowOf(const Window& window) {
  return window.rows - 1;
}

// An attribute holds the foreground in its low four bits and the background in the high four: 0x70
// is 0 on 7.
int Foreground(uint8_t attr) {
  return attr & 0x0F;
}

int Background(uint8_t attr) {
  return attr >> 4;
}

// Every byte of text is a character, and the text stops at the end of its row.
void Put(Console& console, int row, int col, const std::string& text, uint8_t attr) {
  WriteRowText(console, row, col, text.data(), static_cast<int>(text.size()), Foreground(attr),
               Background(attr));
}

void FillRow(Console& console, int row, uint8_t attr) {
  Put(console, row, 0, std::string(static_cast<size_t>(console.current->cols), ' '), attr);
}

// The status line: the record, where the reader stands (position, empty for none), its line of
// the text, the catalog and its offset; parts that do not fit are dropped, offset first.
void DrawStatus(Console& console, ReaderState& state, const RecordRef* ref,
                const std::string& position) {
  const HelpBook& book = state.book();
  const int row = StatusRowOf(*console.current);
  std::vector<std::string> parts;
  bool placed = false;
  if (ref != nullptr) {
    const ItemRecord& record = RecordOf(book, *ref);
    parts.push_back(std::string(1, record.kind) + " " + record.name);
    // Only kNone counts as unplaced; a record that leads elsewhere still shows its line and
    // offset.
    placed = PlaceOfRecord(book, *ref) != RecordPlace::kNone;
  }
  if (!position.empty()) parts.push_back(position);
  if (ref != nullptr && !placed) parts.emplace_back("no place in the catalog");
  if (placed) {
    // As a compiler names a place: the text and the line the offset falls on.
    parts.push_back(book.textPath + ":" +
                    std::to_string(state.LineOf(RecordOf(book, *ref).offset)));
  } else {
    parts.push_back(book.textPath);
  }
  parts.push_back(book.catalogPath);
  if (placed) parts.push_back("offset " + std::to_string(RecordOf(book, *ref).offset));
  // The text may be shorter than the row, so the whole row is reversed before it is written.
  FillRow(console, row, kAttrReverse);
  Put(console, row, 0, StatusLine(parts, console.current->cols), kAttrReverse);
}

// "line 12/40, 30%" for the topic or check shown.
std::string TopicPosition(const ReaderState& state, int body_rows) {
  const std::vector<TopicRow>& rows = state.layout();
  const int lines = static_cast<int>(state.rows().size());
  if (rows.empty()) return PositionPart(0, 0, lines);
  const int size = static_cast<int>(rows.size());
  const int top = state.now().top;
  // Each screen row carries the 0-based line it was cut from, so the position counts lines, not
  // wrapped rows. When top is on the closing line, one past the last row, there is no row to ask
  // and the last line is named.
  const int first = top < size ? rows[top].line + 1 : lines;
  // Stops at the last row when the body reaches past it: top 95 with 20 body rows over 100 rows
  // reads row 99, not 114.
  const int bottom = rows[std::min(top + body_rows, size) - 1].line + 1;
  return PositionPart(first, std::max(bottom, first), lines);
}

void DrawNotice(Console& console, const ReaderState& state) {
  // Three notices share one row: a message comes before the narrowing hint, and the notice about
  // records that lead elsewhere shows only when neither is there.
  if (state.narrowing() && state.message().empty()) {
    Put(console, kNoticeRow, 0, kNarrowHint, kAttrCyan);
  } else if (!state.message().empty()) {
    Put(console, kNoticeRow, 0, state.message(), kAttrReverse);
  } else if (state.book().elsewhere > 0) {
    Put(console, kNoticeRow, 0, ElsewhereNotice(state.book()), kAttrReverse);
  }
}

void DrawList(Console& console, ReaderState& state) {
  const Standpoint& now = state.now();
  const int body_rows = BodyRows(*console.current);
  Put(console, kTitleRow, 0,
      std::string("orvcat-view  ") + kListTitles[static_cast<int>(now.screen)], kAttrCyan);
  if (now.screen == Screen::kIndex && !state.typeAhead().empty()) {
    Put(console, kTitleRow, kTypeAheadCol, "names beginning " + state.typeAhead(), kAttrCyan);
  }
  // Must live until the end of the function, because DrawStatus is given a pointer into it.
  const std::vector<Entry> entries = state.Entries();
  for (int row = 0; row < body_rows && now.top + row < static_cast<int>(entries.size()); ++row) {
    const int i = now.top + row;
    const Entry& e = entries[i];
    const ItemRecord& record = RecordOf(state.book(), e.ref);
    const uint8_t attr = i == now.selected ? kAttrReverse : kAttrGrey;
    std::string line = std::string(2 + 2 * e.depth, ' ') + record.kind + "  " + record.name;
    const RecordPlace place = PlaceOfRecord(state.book(), e.ref);
    if (place == RecordPlace::kNone) line += "  (no place in the catalog)";
    if (place == RecordPlace::kElsewhere) line += "  (leads elsewhere)";
    // Fills the row first so that the bar runs the full width, past the end of the name.
    if (i == now.selected) FillRow(console, kBodyTop + row, attr);
    Put(console, kBodyTop + row, 0, line, attr);
  }
  if (entries.empty()) Put(console, kBodyTop, 2, "(no records)", kAttrGrey);
  if (state.narrowing()) {
    Put(console, PromptRowOf(*console.current), 0, kNarrowPrompt, kAttrCyan);
    Put(console, PromptRowOf(*console.current), static_cast<int>(std::strlen(kNarrowPrompt)),
        state.typeAhead(), kAttrReverse);
  } else {
    Put(console, PromptRowOf(*console.current), 0, PromptRow(now.screen, console.current->cols),
        kAttrCyan);
  }
  // now.selected indexes entries directly, so it must lie within them unless the list is empty; it
  // is shown counted from 1.
  DrawStatus(console, state, entries.empty() ? nullptr : &entries[now.selected].ref,
             entries.empty()
                 ? std::string()
                 : std::to_string(now.selected + 1) + "/" + std::to_string(entries.size()));
}

const char* EndLine(const ReaderState& state) {
  if (state.now().screen == Screen::kCheck) return "-- end of the check --";
  switch (state.topicEnd()) {
    case TopicEnd::kMarkerLine:
      return "-- end of the topic --";
    case TopicEnd::kStopped:
      return "-- the topic goes on; shown this far --";
    default:
      return "-- end of the text --";
  }
}

void DrawTopic(Console& console, ReaderState& state) {
  const Standpoint& now = state.now();
  const bool check = now.screen == Screen::kCheck;
  const ItemRecord& record = RecordOf(state.book(), now.topic);
  Put(console, kTitleRow, 0,
      check ? "orvcat-view  Check of the catalog against its text"
            : std::string("orvcat-view  ") + record.kind + " " + record.name,
      kAttrCyan);
  const std::vector<std::string>& lines = state.rows();
  const std::vector<TopicRow>& rows = state.layout();
  const int body_rows = BodyRows(*console.current);
  const int cols = console.current->cols;
  const int total = static_cast<int>(rows.size()) + 1;  // and the line that ends it
  for (int r = 0; r < body_rows && now.top + r < total; ++r) {
    const int i = now.top + r;
    // The closing line stands one past the last row, where rows must not be indexed.
    if (i == static_cast<int>(rows.size())) {
      Put(console, kBodyTop + r, 0, EndLine(state), kAttrCyan);
      continue;
    }
    const TopicRow& row = rows[i];
    const std::string& line = lines[row.line];
    Put(console, kBodyTop + r, 0, line.substr(row.from, row.length), kAttrGrey);
    if (row.continues) Put(console, kBodyTop + r, cols - 1, kContinuedMark, kAttrCyan);
    // Matches of the last search in the whole line, in reverse where they stand in this row.
    const size_t search = state.search().size();
    // Searched in the whole line, not the row, so that a match cut by the wrap is marked in both
    // parts: with rows of 79 bytes, five bytes found at 77 mark columns 77 and 78 of the first row
    // and 0 to 2 of the next. Going on from at + 1 lets overlapping matches count too.
    for (size_t at = state.FindMatch(line, 0); at != std::string::npos;
         at = state.FindMatch(line, at + 1)) {
      const size_t from = std::max(at, row.from);
      const size_t to = std::min(at + search, row.from + row.length);
      if (from >= to) continue;
      WriteRowAttribute(console, kBodyTop + r, static_cast<int>(from - row.from),
                        static_cast<int>(to - from), Foreground(kAttrReverse),
                        Background(kAttrReverse));
    }
  }
  Put(console, PromptRowOf(*console.current), 0, PromptRow(now.screen, console.current->cols),
      kAttrCyan);
  DrawStatus(console, state, check ? nullptr : &now.topic, TopicPosition(state, body_rows));
}

void DrawKeys(Console& console, ReaderState& state) {
  // Counts from the window's top, not kBodyTop: the rows bring their own title, and the second is
  // blank, which leaves kNoticeRow free for DrawNotice.
  int row = 0;
  for (const std::string& line : KeysScreenRows()) {
    Put(console, row, kKeysCol, line, row == 0 ? kAttrCyan : kAttrGrey);
    ++row;
  }
  DrawStatus(console, state, nullptr, "");
}

}  // namespace

void ReaderWindowSize(ConsoleBackend& backend, int& rows, int& cols) {
  rows = kWindowRows;
  cols = kWindowCols;
  int screen_rows = 0;
  int screen_cols = 0;
  // When the size cannot be had, the values set above stand; a smaller screen still gets a window
  // of that least size.
  if (!backend.ScreenSize(&screen_rows, &screen_cols)) return;
  rows = std::clamp(screen_rows, kWindowRows, kWindowMaxRows);
  cols = std::clamp(screen_cols, kWindowCols, kWindowMaxCols);
}

int BodyRows(const Window& window) {
  return window.rows - 4;
}

void DrawReader(Console& console, ReaderState& state) {
  if (console.current == nullptr) return;
  int rows = 0;
  int cols = 0;
  ReaderWindowSize(*console.backend, rows, cols);
  // The window is made again at the screen's size for each screen, and shown once drawn.
  MakeWindow(console, rows, cols, kAttrGrey);
  // Takes the height and width the drawing will use, so it has to come after MakeWindow and before
  // now() and layout() are read.
  state.Settle(BodyRows(*console.current), console.current->cols);
  HoldShow(console);
  switch (state.now().screen) {
    case Screen::kTopic:
    case Screen::kCheck:
      DrawTopic(console, state);
      break;
    case Screen::kKeys:
      DrawKeys(console, state);
      break;
    default:
      DrawList(console, state);
      break;
  }
  DrawNotice(console, state);
  PlaceCursor(console, PromptRowOf(*console.current),
              state.narrowing()
                  ? static_cast<int>(std::strlen(kNarrowPrompt) + state.typeAhead().size())
                  : 0);
  ReleaseShow(console);
}

bool AskOnPrompt(Console& console, ReaderState& state, Question question, std::string& answer) {
  const char* prompt = question == Question::kIndexSearch ? "Index search: " : "/";
  PromptLine line(kFieldStorage - 1);
  for (;;) {
    // Worked out on each pass, since a resize makes a new window whose prompt row may be
    // elsewhere.
    const int row = PromptRowOf(*console.current);
    const int col = static_cast<int>(std::strlen(prompt));
    HoldShow(console);
    // Clears the last pass; after a Backspace the shorter text would leave its old last character
    // standing.
    FillRow(console, row, kAttrGrey);
    Put(console, row, 0, prompt, kAttrCyan);
    Put(console, row, col, line.text(), kAttrReverse);
    FillRow(console, kNoticeRow, kAttrGrey);
    Put(console, kNoticeRow, 0, kPromptHint, kAttrCyan);
    PlaceCursor(console, row, col + static_cast<int>(line.text().size()));
    ReleaseShow(console);
    const Key key = console.backend->ReadKey();
    // Feed only counts refused keys, so a count that has grown tells that this key was one.
    const int bells = line.bells();
    const PromptResult result = line.Feed(key);
    if (line.bells() != bells) console.backend->Bell();
    if (result == PromptResult::kTaken) {
      // The answer is written only here, so a cancelled prompt leaves the caller's text as it was.
      answer = line.text();
      return true;
    }
    if (result == PromptResult::kCancelled) return false;
    // A new size: the screen under the prompt is drawn again at it.
    if (key.scan == kScanResize) DrawReader(console, state);
  }
}

}  // namespace orvcat::view
