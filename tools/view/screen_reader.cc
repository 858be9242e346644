#include "view/screen_reader.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal_session.h"
#include "dump/check_run.h"
#include "view/topic_walk.h"
#include "view/view_options.h"

namespace orvcat::view {
namespace {

using dump::ListId;

// Rows of the window, 80 x 25 or the whole terminal when larger: a title, a notice, the body,
// a line of keys or a prompt, and the status line at the bottom.
constexpr int kTitleRow = 0;
constexpr int kNoticeRow = 1;
constexpr int kBodyTop = 2;
constexpr int kFieldStorage = 41;
// A topic longer than this many rows is shown up to there.
constexpr size_t kTopicRowsMax = 1000000;

enum class Screen { kMenu, kIndex, kTList, kCsaList, kTopic, kKeys, kCheck };

// Where the reader stands: what the history keeps and Backspace goes back to.
struct Standpoint {
  Screen screen;
  int selected;  // in a list: the entry under the bar
  int top;       // the first entry or row shown
  RecordRef topic;
};

struct Entry {
  RecordRef ref;
  int depth;
};

const char* const kKeysHelp[] = {
    "Keys of orvcat-view",
    "",
    "  Up, Down, PgUp, PgDn, Space,    move the bar, or scroll the topic",
    "  Home, End",
    "  Enter                           open the topic under the bar",
    "  m   main menu     x   index     t   T list     c   C/S/A list",
    "  i   index search: the first entry whose name matches",
    "  ,   the next entry that matches the last index search",
    "  /   search the topic forward; n   the next match",
    "  Backspace or l                  back to where you were",
    "  k   check the catalog against the whole text (orvcat-dump's check)",
    "  ?   these keys      q   quit",
    "",
    "In the index, letters narrow the list to the names that begin with",
    "them; Backspace takes one back, Esc clears them.",
    "",
    "Any key goes back.",
};

// The terminal's size where it is larger than 80 x 25 in either way, within the window's cell
// storage; rows and cols stay as they are where it reports none.
void ScreenSize(int& rows, int& cols) {
  winsize size{};
  if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return;
  }
  rows = std::clamp<int>(size.ws_row, rows, kWindowMaxRows);
  cols = std::clamp<int>(size.ws_col, cols, kWindowMaxCols);
}

class Reader {
 public:
  Reader(Console& console, HelpBook& book) : console_(console), book_(book) {}

  int Run() {
    now_ = {Screen::kMenu, 0, 0, {ListId::kMenu, 0}};
    for (;;) {
      Draw();
      const Key key = console_.backend->ReadKey();
      if (key.scan == kScanEndOfInput) return 0;
      if (key.scan == kScanResize) continue;
      if (!Act(key)) return 0;
    }
  }

 private:
  Window& W() { return *console_.current; }
  int BodyRows() { return W().rows - 4; }
  int PromptRow() { return W().rows - 2; }
  int StatusRow() { return W().rows - 1; }

  void Put(int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) < W().cols; ++i) {
      W().cells[row][col + i] = {static_cast<uint8_t>(text[i]), attr};
    }
  }
  void FillRow(int row, uint8_t attr) {
    for (int c = 0; c < W().cols; ++c) W().cells[row][c] = {' ', attr};
  }

  std::vector<Entry> Entries() const {
    std::vector<Entry> entries;
    const CatalogContents& c = book_.catalog.contents;
    switch (now_.screen) {
      case Screen::kMenu:
        for (int i = 0; i < c.MenuList.count; ++i) {
          entries.push_back({{ListId::kMenu, i}, c.MenuList.records[i].kind == 'T' ? 0 : 1});
        }
        break;
      case Screen::kIndex:
        for (int i = 0; i < c.NList.count; ++i) {
          if (std::string_view(c.NList.records[i].name).starts_with(typeAhead_)) {
            entries.push_back({{ListId::kN, i}, 0});
          }
        }
        break;
      case Screen::kTList:
        for (int i = 0; i < c.TList.count; ++i) entries.push_back({{ListId::kT, i}, 0});
        break;
      case Screen::kCsaList:
        for (int i = 0; i < c.CsaList.count; ++i) entries.push_back({{ListId::kCsa, i}, 0});
        break;
      default:
        break;
    }
    return entries;
  }

  // The 1-based line of the text on which offset falls: its line feeds before it, counted
  // once per offset.
  int64_t LineOf(int64_t offset) {
    const auto known = lines_.find(offset);
    if (known != lines_.end()) return known->second;
    int64_t line = 1;
    char block[64 * 1024];
    for (int64_t at = 0; at < offset;) {
      const long n = book_.text.ReadAt(
          block, static_cast<size_t>(std::min<int64_t>(sizeof block, offset - at)), at);
      if (n <= 0) break;
      line += std::count(block, block + n, '\n');
      at += n;
    }
    lines_[offset] = line;
    return line;
  }

  void DrawStatus(const RecordRef* ref) {
    FillRow(StatusRow(), kAttrReverse);
    std::string status = " " + book_.catalogPath + " | " + book_.textPath;
    if (ref != nullptr) {
      const ItemRecord& record = RecordOf(book_, *ref);
      status += std::string(" | ") + record.kind + " " + record.name;
      if (PlaceOfRecord(book_, *ref) == RecordPlace::kNone) {
        status += " | no place in the catalog";
      } else {
        status += " | offset " + std::to_string(record.offset) + " | line " +
                  std::to_string(LineOf(record.offset));
      }
    }
    Put(StatusRow(), 0, status, kAttrReverse);
  }

  void DrawNotice() {
    if (!message_.empty()) {
      Put(kNoticeRow, 0, message_, kAttrReverse);
    } else if (book_.elsewhere > 0) {
      Put(kNoticeRow, 0, ElsewhereNotice(book_), kAttrReverse);
    }
  }

  void DrawList() {
    static const char* const kTitles[] = {"Main menu", "Index", "T list", "C/S/A list"};
    Put(kTitleRow, 0, std::string("orvcat-view  ") + kTitles[static_cast<int>(now_.screen)],
        kAttrCyan);
    if (now_.screen == Screen::kIndex && !typeAhead_.empty()) {
      Put(kTitleRow, 40, "names beginning " + typeAhead_, kAttrCyan);
    }
    const std::vector<Entry> entries = Entries();
    now_.selected = std::clamp(now_.selected, 0, std::max(0, static_cast<int>(entries.size()) - 1));
    if (now_.selected < now_.top) now_.top = now_.selected;
    if (now_.selected >= now_.top + BodyRows()) now_.top = now_.selected - BodyRows() + 1;
    for (int row = 0; row < BodyRows() && now_.top + row < static_cast<int>(entries.size());
         ++row) {
      const int i = now_.top + row;
      const Entry& e = entries[i];
      const ItemRecord& record = RecordOf(book_, e.ref);
      const uint8_t attr = i == now_.selected ? kAttrReverse : kAttrGrey;
      std::string line = std::string(2 + 2 * e.depth, ' ') + record.kind + "  " + record.name;
      const RecordPlace place = PlaceOfRecord(book_, e.ref);
      if (place == RecordPlace::kNone) line += "  (no place in the catalog)";
      if (place == RecordPlace::kElsewhere) line += "  (leads elsewhere)";
      if (i == now_.selected) FillRow(kBodyTop + row, attr);
      Put(kBodyTop + row, 0, line, attr);
    }
    if (entries.empty()) Put(kBodyTop, 2, "(no records)", kAttrGrey);
    Put(PromptRow(), 0, "Enter open  m menu  x index  t T list  c C/S/A  i search  ? keys  q quit",
        kAttrCyan);
    DrawStatus(entries.empty() ? nullptr : &entries[now_.selected].ref);
  }

  void LoadTopic(RecordRef ref) {
    rows_.clear();
    std::string row;
    topicEnd_ = WalkTopic(book_.text, RecordOf(book_, ref).offset, [&](const ReadWalk& reads) {
      row.assign(reads.text(), reads.length());
      if (!row.empty() && row.back() == '\n') row.pop_back();
      rows_.push_back(row);
      return rows_.size() < kTopicRowsMax;
    });
  }

  void DrawTopic() {
    const bool check = now_.screen == Screen::kCheck;
    const ItemRecord& record = RecordOf(book_, now_.topic);
    Put(kTitleRow, 0,
        check ? "orvcat-view  Check of the catalog against its text"
              : std::string("orvcat-view  ") + record.kind + " " + record.name,
        kAttrCyan);
    if (!check && message_.empty() && PlaceOfRecord(book_, now_.topic) == RecordPlace::kElsewhere) {
      message_ = "leads elsewhere: offset " + std::to_string(record.offset) +
                 " does not follow its marker line";
    }
    const int total = static_cast<int>(rows_.size()) + 1;  // and the line that ends it
    now_.top = std::clamp(now_.top, 0, std::max(0, total - BodyRows()));
    for (int r = 0; r < BodyRows() && now_.top + r < total; ++r) {
      const int i = now_.top + r;
      if (i == static_cast<int>(rows_.size())) {
        const char* end = check                                ? "-- end of the check --"
                          : topicEnd_ == TopicEnd::kMarkerLine ? "-- end of the topic --"
                          : topicEnd_ == TopicEnd::kStopped
                              ? "-- the topic goes on; shown this far --"
                              : "-- end of the text --";
        Put(kBodyTop + r, 0, end, kAttrCyan);
        continue;
      }
      const std::string& row = rows_[i];
      Put(kBodyTop + r, 0, row, kAttrGrey);
      // Matches of the last search, in reverse.
      if (search_.empty()) continue;
      for (size_t at = Find(row, 0); at != std::string::npos; at = Find(row, at + 1)) {
        for (size_t k = at; k < at + search_.size() && k < static_cast<size_t>(W().cols); ++k) {
          W().cells[kBodyTop + r][k].attr = kAttrReverse;
        }
      }
    }
    Put(PromptRow(), 0, "arrows PgUp PgDn Space Home End  / search  n next  l back  ? keys  q quit",
        kAttrCyan);
    DrawStatus(check ? nullptr : &now_.topic);
  }

  // Where search_ stands in row from at on, letters of either case alike; npos when not.
  size_t Find(const std::string& row, size_t at) const {
    const auto same = [](char a, char b) {
      return std::toupper(static_cast<unsigned char>(a)) ==
             std::toupper(static_cast<unsigned char>(b));
    };
    const auto it = std::search(row.begin() + std::min(at, row.size()), row.end(), search_.begin(),
                                search_.end(), same);
    return it == row.end() ? std::string::npos : static_cast<size_t>(it - row.begin());
  }

  void DrawKeys() {
    int row = 0;
    for (const char* line : kKeysHelp) {
      Put(row, 2, line, row == 0 ? kAttrCyan : kAttrGrey);
      ++row;
    }
    DrawStatus(nullptr);
  }

  void Draw() {
    int rows = kWindowRows;
    int cols = kWindowCols;
    ScreenSize(rows, cols);
    ClearWindow(W(), rows, cols, kAttrGrey);
    switch (now_.screen) {
      case Screen::kTopic:
      case Screen::kCheck:
        DrawTopic();
        break;
      case Screen::kKeys:
        DrawKeys();
        break;
      default:
        DrawList();
        break;
    }
    DrawNotice();
    PlaceCursor(console_, PromptRow(), 0);
    console_.backend->Show(W());
  }

  std::string Ask(const char* prompt) {
    FillRow(PromptRow(), kAttrGrey);
    Put(PromptRow(), 0, prompt, kAttrCyan);
    PlaceCursor(console_, PromptRow(), static_cast<int>(std::strlen(prompt)));
    SetTextAttribute(console_, console_.current, kAttrReverse);
    char field[kFieldStorage] = "";
    ReadField(console_, field, kFieldStorage);
    SetTextAttribute(console_, console_.current, kAttrGrey);
    return field;
  }

  void Go(Standpoint next) {
    history_.push_back(now_);
    now_ = next;
    message_.clear();
  }

  void Open(RecordRef ref) {
    const ItemRecord& record = RecordOf(book_, ref);
    if (PlaceOfRecord(book_, ref) == RecordPlace::kNone) {
      message_ =
          std::string(1, record.kind) + " record " + record.name + " has no place in the catalog";
      return;
    }
    Go({Screen::kTopic, 0, 0, ref});
    LoadTopic(ref);
  }

  void Back() {
    if (history_.empty()) return;
    now_ = history_.back();
    history_.pop_back();
    message_.clear();
    if (now_.screen == Screen::kTopic) LoadTopic(now_.topic);
    if (now_.screen == Screen::kCheck) Back();  // a check is made afresh, not kept
  }

  void IndexSearch(bool next) {
    if (!next) {
      indexQuery_ = Ask("Index search: ");
      indexMatch_ = -1;
    }
    RecordRef found{};
    if (indexQuery_.empty() || !SearchIndex(book_, indexQuery_, indexMatch_, found)) {
      message_ =
          "no " + std::string(next ? "more index entries" : "index entry") + " for " + indexQuery_;
      return;
    }
    indexMatch_ = found.index;
    Open(found);
  }

  void TopicSearch(bool next) {
    if (!next) search_ = Ask("/");
    if (search_.empty()) return;
    for (size_t i = now_.top + (next ? 1 : 0); i < rows_.size(); ++i) {
      if (Find(rows_[i], 0) != std::string::npos) {
        now_.top = static_cast<int>(i);
        message_.clear();
        return;
      }
    }
    message_ = "not found: " + search_;
  }

  // Runs orvcat-dump's whole check and shows what it prints, as a topic is shown.
  void Check() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* report = std::tmpfile();
    if (report == nullptr) {
      message_ = "no room for the check's report";
      return;
    }
    // The check writes on standard output and standard error: both go to the report a while.
    const int saved_out = ::dup(STDOUT_FILENO);
    const int saved_err = ::dup(STDERR_FILENO);
    ::dup2(::fileno(report), STDOUT_FILENO);
    ::dup2(::fileno(report), STDERR_FILENO);
    const int status =
        dump::RunCatalogCheck(kProgramName, book_.catalog.contents, book_.catalogPath.c_str(),
                              book_.textPath.c_str(), false);
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_out, STDOUT_FILENO);
    ::dup2(saved_err, STDERR_FILENO);
    ::close(saved_out);
    ::close(saved_err);
    Go({Screen::kCheck, 0, 0, now_.topic});
    rows_.clear();
    std::rewind(report);
    char line[512];
    while (std::fgets(line, sizeof line, report) != nullptr && rows_.size() < kTopicRowsMax) {
      std::string row = line;
      if (!row.empty() && row.back() == '\n') row.pop_back();
      rows_.push_back(row);
    }
    std::fclose(report);
    if (status == 0) rows_.push_back("The catalog matches its text.");
    topicEnd_ = TopicEnd::kTextEnd;
  }

  // Acts on key; false to quit.
  bool Act(const Key& key) {
    const bool list = now_.screen != Screen::kTopic && now_.screen != Screen::kKeys &&
                      now_.screen != Screen::kCheck;
    if (now_.screen == Screen::kKeys) {
      Back();
      return true;
    }
    if (now_.screen == Screen::kIndex && TypeAhead(key)) return true;
    const int page = BodyRows();
    int& at = list ? now_.selected : now_.top;
    if (key.code == 0) {
      switch (key.name) {
        case KeyName::kUp:
          at -= 1;
          break;
        case KeyName::kDown:
          at += 1;
          break;
        case KeyName::kPageUp:
          at -= page;
          if (list) now_.top -= page;
          break;
        case KeyName::kPageDown:
          at += page;
          if (list) now_.top += page;
          break;
        case KeyName::kHome:
          at = 0;
          break;
        case KeyName::kEnd:
          at = list ? static_cast<int>(Entries().size()) - 1 : static_cast<int>(rows_.size());
          break;
        case KeyName::kOther:
          break;
      }
      at = std::max(at, 0);
      now_.top = std::max(now_.top, 0);
      return true;
    }
    message_.clear();
    switch (key.code) {
      case 'q':
      case 'Q':
        return false;
      case ' ':
        at += page;
        break;
      case '\r':
      case '\n':
        if (list) {
          const std::vector<Entry> entries = Entries();
          if (!entries.empty()) Open(entries[now_.selected].ref);
        }
        break;
      case kBackspace:
      case 'l':
        Back();
        break;
      case 'm':
        Go({Screen::kMenu, 0, 0, {}});
        break;
      case 'x':
        typeAhead_.clear();
        Go({Screen::kIndex, 0, 0, {}});
        break;
      case 't':
        Go({Screen::kTList, 0, 0, {}});
        break;
      case 'c':
        Go({Screen::kCsaList, 0, 0, {}});
        break;
      case 'i':
        IndexSearch(false);
        break;
      case ',':
        IndexSearch(true);
        break;
      case '/':
        if (!list) TopicSearch(false);
        break;
      case 'n':
        if (!list) TopicSearch(true);
        break;
      case 'k':
        Check();
        break;
      case '?':
        Go({Screen::kKeys, 0, 0, {}});
        break;
      default:
        break;
    }
    return true;
  }

  // In the index, printable keys narrow the list; true when key was taken so.
  bool TypeAhead(const Key& key) {
    if (key.code == 27 && !typeAhead_.empty()) {
      typeAhead_.clear();
      return true;
    }
    if (key.code == kBackspace && !typeAhead_.empty()) {
      typeAhead_.pop_back();
      return true;
    }
    const bool printable = key.code > ' ' && key.code < 0x7F && key.code != '?' && key.code != ',';
    if (!printable || typeAhead_.size() >= static_cast<size_t>(kNameMax)) return false;
    typeAhead_ +=
        static_cast<char>(key.code >= 'a' && key.code <= 'z' ? key.code - 'a' + 'A' : key.code);
    now_.selected = 0;
    now_.top = 0;
    return true;
  }

  Console& console_;
  HelpBook& book_;
  Standpoint now_{};
  std::vector<Standpoint> history_;
  std::vector<std::string> rows_;
  TopicEnd topicEnd_ = TopicEnd::kTextEnd;
  std::string search_;
  std::string typeAhead_;
  std::string indexQuery_;
  int indexMatch_ = -1;
  std::string message_;
  std::map<int64_t, int64_t> lines_;
};

Console console;

}  // namespace

int RunScreenReader(HelpBook& book) {
  ConsoleBackend* backend = OpenTerminalConsole();
  if (backend == nullptr) return 2;
  OpenConsole(console, *backend);
  int rows = kWindowRows;
  int cols = kWindowCols;
  ScreenSize(rows, cols);
  Window* window = MakeWindow(console, rows, cols, kAttrGrey);
  if (window == nullptr) return 2;
  // Without it the window keeps its size until the next key.
  FollowTerminalResizes();
  if (DisplayWindow(console, window, {QueryDisplay(console), 0, 0}) == nullptr) {
    std::fprintf(stderr, "orvcat-view: the terminal shows fewer than %d rows or %d columns\n",
                 kWindowRows, kWindowCols);
    return 2;
  }
  Reader reader(console, book);
  return reader.Run();
}

}  // namespace orvcat::view
