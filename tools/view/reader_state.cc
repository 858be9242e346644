/*
 * Moves a reader through a help book. Act turns a key into a change of the standpoint (screen,
 * bar, top row), and Go puts the one left on a history that Back takes it from. The history holds
 * no text: the lines, their offsets and their layout belong to the topic shown and are read again
 * on the way back. Where Act returns a question, the reply goes to Answer, which runs the search.
 * Settle has to run between one key and the next, as moves may leave the bar or the top row past
 * the end and Settle brings them back.
 */
#include "view/reader_state.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "view/check_rows.h"
#include "view/text_search.h"
#include "view/topic_links.h"

namespace orvcat::view {
namespace {

using dump::ListId;

// A topic longer than this many lines, or bytes, is shown up to there.
constexpr size_t kTopicRowsMax = 1000000;
constexpr size_t kTopicBytesMax = size_t{64} << 20;
// The codes of the control characters themselves: G is the seventh letter, so Ctrl+G is 7.
constexpr int kEscapeCode = 27;
constexpr int kCtrlGCode = 7;

}  // namespace

ReaderState::ReaderState(HelpBook& book, KeySet set, bool chop)
    : book_(book), keySet_(set), chop_(chop) {
  // The main menu is the first standpoint and is not in the history, so Back with an empty history
  // stays there.
  now_ = {Screen::kMenu, 0, 0, {ListId::kMenu, 0}};
}

ReaderState::~ReaderState() = default;

// Told by exclusion: a screen added to Screen counts as a list until it is named here, and its
// keys then move the bar instead of the top row.
bool ReaderState::OnList() const {
  return now_.screen != Screen::kTopic && now_.screen != Screen::kKeys &&
         now_.screen != Screen::kCheck;
}

// Built afresh from the catalog at each call. An entry's ref holds the record's index in its own
// list, which is not its position in the result once the index is narrowed: with three names left,
// the bar runs from 0 to 2 whatever their record indices are.
std::vector<Entry> ReaderState::Entries() const {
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
        // An empty beginning lets every name through. Case counts here, which is why Narrow turns
        // the letters typed into capitals.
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

int64_t ReaderState::LineOf(int64_t offset) {
  return lines_.LineOf(book_.text, offset);
}

size_t ReaderState::FindMatch(const std::string& row, size_t at) const {
  // std::search finds an empty pattern at once, so without this every row would count as a match.
  if (search_.empty()) return std::string::npos;
  // toupper is undefined for a negative value, which a plain char above 0x7F may be; hence the
  // casts.
  const auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  // A start past the row is cut to its end and finds nothing. In "Open berth" a search for BERTH
  // from 5 gives 5, from 6 gives npos.
  const auto it = std::search(row.begin() + std::min(at, row.size()), row.end(), search_.begin(),
                              search_.end(), same);
  return it == row.end() ? std::string::npos : static_cast<size_t>(it - row.begin());
}

// The keys screen has nothing to scroll, a list is fitted round its bar, and a topic or check
// round its top row.
void ReaderState::Settle(int body_rows, int cols) {
  if (now_.screen == Screen::kKeys) return;
  if (OnList()) {
    const int count = static_cast<int>(Entries().size());
    // An empty list gives the bar 0, not -1, so users of the bar still have to ask whether there
    // are entries.
    now_.selected = std::clamp(now_.selected, 0, std::max(0, count - 1));
    if (now_.selected < now_.top) now_.top = now_.selected;
    // The bar comes to the last row of the body: with 20 rows and the bar on 25, the top becomes 6
    // and rows 6 to 25 show.
    if (now_.selected >= now_.top + body_rows) now_.top = now_.selected - body_rows + 1;
    return;
  }
  // Told only while no other notice stands, so that a search's own message is not lost. A key that
  // clears the notice brings this one back at the next Settle.
  if (now_.screen == Screen::kTopic && message_.empty() &&
      PlaceOfRecord(book_, now_.topic) == RecordPlace::kElsewhere) {
    message_ = "leads elsewhere: offset " + std::to_string(RecordOf(book_, now_.topic).offset) +
               " does not follow its marker line";
  }
  if (cols != layoutCols_) {
    // A row number means nothing at another width, so the place is kept as a line: a top on the
    // third row of a wrapped line goes to that line's first row. rows_.size() stands for the
    // ending line below the last one.
    const int line = now_.top < static_cast<int>(layout_.size()) ? layout_[now_.top].line
                                                                 : static_cast<int>(rows_.size());
    layoutCols_ = cols;
    LayOutRows();
    now_.top = line < static_cast<int>(rows_.size()) ? FirstRowOf(layout_, line)
                                                     : static_cast<int>(layout_.size());
  }
  const int total = static_cast<int>(layout_.size()) + 1;  // and the line that ends it
  // With 100 rows in a body of 20, total is 101 and the top at most 81: rows 81 to 99 and the
  // ending line. A topic shorter than the body stays at 0.
  now_.top = std::clamp(now_.top, 0, std::max(0, total - body_rows));
}

// The order of the tests matters: the keys screen takes any key, then narrowing takes what it can,
// then extended keys move, and only then do the other actions apply.
Question ReaderState::Act(const Key& key, int body_rows, bool& quit) {
  quit = false;
  const Action action = ActionOf(key, keySet_);
  // On the keys screen q still quits; any other key goes back.
  if (now_.screen == Screen::kKeys) {
    if (action == Action::kQuit) {
      quit = true;
    } else {
      Back();
    }
    return Question::kNone;
  }
  // Asked before the action is looked at, so that a letter which is also a command goes into the
  // name being typed.
  if (narrowing_ && Narrow(key)) return Question::kNone;
  // An extended key only moves, and leaves the notice standing.
  if (key.code == 0) {
    Move(action, body_rows);
    return Question::kNone;
  }
  message_.clear();
  const bool list = OnList();
  switch (action) {
    case Action::kNextItem:
      NextItem(1);
      break;
    // vi's letters that move, as the extended keys do.
    case Action::kUp:
    case Action::kDown:
    case Action::kHome:
    case Action::kEnd:
      Move(action, body_rows);
      break;
    case Action::kQuit:
      quit = true;
      break;
    // May run past the end; Settle brings it back.
    case Action::kPageOn:
      (list ? now_.selected : now_.top) += body_rows;
      break;
    case Action::kOpen:
      if (list) {
        const std::vector<Entry> entries = Entries();
        // The bar indexes the entries unchecked, relying on the last Settle. The list can be empty
        // when no name has the beginning typed.
        if (!entries.empty()) Open(entries[now_.selected].ref);
      }
      break;
    case Action::kBack:
      // Esc first shows every name of a narrowed index again.
      if (key.code == kEscapeCode && now_.screen == Screen::kIndex && !typeAhead_.empty()) {
        typeAhead_.clear();
      } else {
        Back();
      }
      break;
    case Action::kMenu:
      Go({Screen::kMenu, 0, 0, {}});
      break;
    case Action::kIndex:
      typeAhead_.clear();
      narrowing_ = false;
      Go({Screen::kIndex, 0, 0, {}});
      break;
    case Action::kTList:
      Go({Screen::kTList, 0, 0, {}});
      break;
    case Action::kCsaList:
      Go({Screen::kCsaList, 0, 0, {}});
      break;
    case Action::kIndexSearch:
      return Question::kIndexSearch;
    case Action::kIndexNext:
      if (indexQuery_.empty()) {
        message_ = "no index search yet: i asks for a name";
      } else {
        IndexSearch(true);
      }
      break;
    // Asks for a word in a topic or a check, starts narrowing on the index, and does nothing on
    // the other lists.
    case Action::kFind:
      if (!list) return Question::kTopicSearch;
      if (now_.screen == Screen::kIndex) {
        narrowing_ = true;
        typeAhead_.clear();
        now_.selected = 0;
        now_.top = 0;
      }
      break;
    // The kind of the last search decides how far these go: through the lines shown, or through
    // the whole text.
    case Action::kMatchNext:
    case Action::kMatchPrevious:
      if (list) break;
      if (search_.empty()) {
        message_ = "no search yet: / finds in the topic, s in the whole text";
      } else if (action == Action::kMatchNext && textSearch_) {
        TextSearch();
      } else if (action == Action::kMatchNext) {
        TopicSearch(true);
      } else if (textSearch_) {
        TextSearchBack();
      } else {
        TopicSearchBack();
      }
      break;
    case Action::kTextSearch:
      if (now_.screen != Screen::kCheck) return Question::kTextSearch;
      break;
    case Action::kGoTo:
      return Question::kGoTo;
    case Action::kNextTopic:
    case Action::kPreviousTopic:
      if (now_.screen == Screen::kTopic) StepTopic(action == Action::kNextTopic);
      break;
    case Action::kUpTopic:
      if (now_.screen == Screen::kTopic) Up();
      break;
    case Action::kCheck:
      Check();
      break;
    case Action::kKeys:
      Go({Screen::kKeys, 0, 0, {}});
      break;
    default:
      break;
  }
  return Question::kNone;
}

void ReaderState::Answer(Question question, const std::string& answer) {
  if (question == Question::kIndexSearch) {
    indexQuery_ = answer;
    // A new name must not go on from the entry the last one found.
    indexMatch_ = -1;
    IndexSearch(false);
  } else if (question == Question::kTopicSearch) {
    search_ = answer;
    // Both kinds of search share search_, so this flag alone tells the next match key which one to
    // repeat.
    textSearch_ = false;
    TopicSearch(false);
  } else if (question == Question::kTextSearch) {
    search_ = answer;
    textSearch_ = true;
    TextSearch();
  } else if (question == Question::kGoTo) {
    GoTo(answer);
  }
}

void ReaderState::Move(Action action, int page) {
  const bool list = OnList();
  // A reference, so that each case below, and the clamp at the end, works on the bar of a list or
  // the top row of a topic alike.
  int& at = list ? now_.selected : now_.top;
  switch (action) {
    case Action::kUp:
      at -= 1;
      break;
    case Action::kDown:
      at += 1;
      break;
    case Action::kPageUp:
      at -= page;
      // The top moves with the bar, which so keeps its height in the window: bar 25 and top 20
      // become 45 and 40 after a page of 20 down.
      if (list) now_.top -= page;
      break;
    case Action::kPageDown:
      at += page;
      if (list) now_.top += page;
      break;
    case Action::kHome:
      at = 0;
      break;
    case Action::kEnd:
      // For a topic this is the ending line, from which Settle goes back until the body is full.
      // An empty list gives -1, made 0 below.
      at = list ? static_cast<int>(Entries().size()) - 1 : static_cast<int>(layout_.size());
      break;
    case Action::kShiftLeft:
    case Action::kShiftRight:
      // Wrapped lines have nothing to the side, and lists do not shift.
      if (!chop_ || list) break;
      {
        const size_t half = static_cast<size_t>(std::max(layoutCols_ / 2, 1));
        // Half the width a step, 40 bytes at 80 columns. shift_ is unsigned, so the step left is
        // cut to what is there: 30 less 40 gives 0, not a huge number.
        shift_ = action == Action::kShiftRight ? shift_ + half : shift_ - std::min(shift_, half);
      }
      LayOutRows();
      break;
    case Action::kPreviousItem:
      NextItem(-1);
      break;
    default:
      break;
  }
  // Only the low end is held here; the high end waits for Settle, which knows the body's size.
  at = std::max(at, 0);
  now_.top = std::max(now_.top, 0);
}

// True means the key is used up, even where it changed nothing, such as Backspace with nothing
// typed; Act then stops.
bool ReaderState::Narrow(const Key& key) {
  if (key.code == 0) return false;
  message_.clear();
  if (key.code == kEscapeCode || key.code == kCtrlGCode) {
    typeAhead_.clear();
    narrowing_ = false;
    return true;
  }
  if (key.code == '\r' || key.code == '\n') {
    narrowing_ = false;
    return true;
  }
  if (key.code == kBackspace) {
    if (!typeAhead_.empty()) typeAhead_.pop_back();
  } else if (key.code >= ' ' && key.code != 0x7F &&
             typeAhead_.size() < static_cast<size_t>(kNameMax)) {
    // Stored names are compared as they are, so b (98) is kept as B (66).
    typeAhead_ +=
        static_cast<char>(key.code >= 'a' && key.code <= 'z' ? key.code - 'a' + 'A' : key.code);
  }
  // The list has changed under the bar, so its old position would mean another entry.
  now_.selected = 0;
  now_.top = 0;
  return true;
}

// Keeps the standpoint left with its bar and top row, so that Back returns to the same place. It
// loads nothing: a caller that goes to a topic or a check fills the rows afterwards.
void ReaderState::Go(Standpoint next) {
  history_.push_back(now_);
  now_ = next;
  message_.clear();
}

void ReaderState::Open(RecordRef ref) {
  const ItemRecord& record = RecordOf(book_, ref);
  // Refused before Go, so that the screen and the history stay as they were. A record that leads
  // elsewhere is still opened, and Settle tells of it.
  if (PlaceOfRecord(book_, ref) == RecordPlace::kNone) {
    message_ =
        std::string(1, record.kind) + " record " + record.name + " has no place in the catalog";
    return;
  }
  if (PlaceOfRecord(book_, ref) == RecordPlace::kImpossible) {
    message_ =
        std::string(1, record.kind) + " record " + record.name + " " + OffsetFault(book_, ref);
    return;
  }
  Go({Screen::kTopic, 0, 0, ref});
  LoadTopic(ref);
}

void ReaderState::Back() {
  if (history_.empty()) return;
  now_ = history_.back();
  history_.pop_back();
  message_.clear();
  // The rows held are those of the topic just left, so this one's are read again; its top row
  // comes from the history.
  if (now_.screen == Screen::kTopic) LoadTopic(now_.topic);
  // Goes on past checks that follow one another, and ends because the first standpoint is the
  // menu.
  if (now_.screen == Screen::kCheck) Back();  // a check is made afresh, not kept
}

void ReaderState::LoadTopic(RecordRef ref) {
  rows_.clear();
  shift_ = 0;
  // A match is a line number of the topic shown, and means nothing in the next.
  match_ = -1;
  // A line is shown whole however many reads it took, so a long line wraps at the window's
  // width and a search finds a word a read cut.
  lineStarts_.clear();
  // Stands for a topic without lines, whose end is then where it begins.
  topicEndOffset_ = RecordOf(book_, ref).offset;
  LineJoiner joiner(rows_);
  topicEnd_ = WalkTopic(book_.text, RecordOf(book_, ref).offset, [&](const ReadWalk& reads) {
    const size_t before = rows_.size();
    if (!joiner.Add(reads.text(), static_cast<size_t>(reads.length()), kTopicBytesMax)) {
      return false;
    }
    // Only a read that begins a new row gives a start; one that goes on with a long line does not.
    // So lineStarts_[i] is the offset of rows_[i]: a line read in three parts makes one row and
    // one start. The whole-text searches rest on this.
    if (rows_.size() > before) lineStarts_.push_back(reads.start());
    // Moved on only once the read is in the rows, so that a search from here also covers text past
    // the limits.
    topicEndOffset_ = reads.end();
    return rows_.size() < kTopicRowsMax;
  });
  LayOutRows();
}

// To be called after a change to the lines, the width or the shift. The top row is left alone, so
// a caller that changes the width has to place it again.
void ReaderState::LayOutRows() {
  layout_ = LayOut(rows_, layoutCols_, chop_, shift_);
}

void ReaderState::NextItem(int step) {
  if (!OnList()) return;
  const std::vector<Entry> entries = Entries();
  const int count = static_cast<int>(entries.size());
  for (int n = 1; n <= count; ++n) {
    // The remainder of a negative number is negative in C++, so count is added: from 0 back one in
    // a list of 5, -1 becomes 4. The last n comes round to the bar itself, so with no other place
    // to go it stays.
    const int i = ((now_.selected + step * n) % count + count) % count;
    if (HasPlace(book_, entries[static_cast<size_t>(i)].ref)) {
      now_.selected = i;
      return;
    }
  }
}

void ReaderState::IndexSearch(bool next) {
  RecordRef found{};
  if (indexQuery_.empty() || !SearchIndex(book_, indexQuery_, indexMatch_, found)) {
    message_ =
        "no " + std::string(next ? "more index entries" : "index entry") + " for " + indexQuery_;
    return;
  }
  // Kept even if Open refuses the record, so that the next search goes past it.
  indexMatch_ = found.index;
  Open(found);
}

void ReaderState::TopicSearch(bool next) {
  if (search_.empty()) return;
  // The next match is after the last one, which may stand below the top when the topic's last
  // rows are all shown; scrolled above it, from the top.
  const int top_line = now_.top < static_cast<int>(layout_.size()) ? layout_[now_.top].line
                                                                   : static_cast<int>(rows_.size());
  const int from = next && match_ >= top_line ? match_ + 1 : top_line;
  for (size_t i = static_cast<size_t>(from); i < rows_.size(); ++i) {
    if (FindMatch(rows_[i], 0) != std::string::npos) {
      match_ = static_cast<int>(i);
      now_.top = FirstRowOf(layout_, match_);
      message_.clear();
      return;
    }
  }
  message_ = (next ? "no more matches for " : "not found: ") + search_;
}

void ReaderState::Check() {
  // The check's storage is large, and had at the first check only.
  if (check_ == nullptr) check_.reset(new (std::nothrow) dump::CatalogCheck());
  // Filled apart from the rows shown, so that a failure leaves the screen as it was.
  std::vector<std::string> report;
  if (check_ == nullptr || !CheckRows(book_, *check_, kTopicRowsMax, report)) {
    message_ = "no room for the check's report";
    return;
  }
  Go({Screen::kCheck, 0, 0, now_.topic});
  rows_ = std::move(report);
  LayOutRows();
  // Otherwise the end of the topic shown before would be left standing under the report.
  topicEnd_ = TopicEnd::kTextEnd;
}

}  // namespace orvcat::view

namespace orvcat::view {

// Gives rows_.size(), one past the last line, when the ending line is on top, so callers check it
// before using it as an index.
int ReaderState::TopLine() const {
  return now_.top < static_cast<int>(layout_.size()) ? layout_[now_.top].line
                                                     : static_cast<int>(rows_.size());
}

void ReaderState::TopicSearchBack() {
  const int top_line = TopLine();
  const int before = match_ >= 0 && match_ <= top_line + 1 ? match_ : top_line;
  // From the ending line of 50 lines this starts at 49, the last one.
  for (int i = std::min(before, static_cast<int>(rows_.size())) - 1; i >= 0; --i) {
    if (FindMatch(rows_[static_cast<size_t>(i)], 0) != std::string::npos) {
      match_ = i;
      now_.top = FirstRowOf(layout_, i);
      return;
    }
  }
  message_ = "no earlier match for " + search_;
}

void ReaderState::TextSearch() {
  int64_t from = 0;
  if (now_.screen == Screen::kTopic) {
    // After the line on top, or after the last match when it stands below the top (the topic's
    // end shown, the match could not come to the top): the search goes on from the place shown.
    const int line = std::max(TopLine(), match_);
    // The next line's start, so that the line shown is not found again. After the last line there
    // is none, and the search goes on from the topic's end.
    from = line + 1 < static_cast<int>(lineStarts_.size())
               ? lineStarts_[static_cast<size_t>(line) + 1]
               : topicEndOffset_;
  }
  for (;;) {
    const TextMatch match = FindInText(book_, from, search_);
    if (!match.found) {
      message_ = "not found after here: " + search_;
      return;
    }
    // Moved on before the match is tried, so that one its topic does not show is passed and the
    // loop gets further each time.
    from = match.lineEnd;
    if (ShowMatch(match)) return;
  }
}

void ReaderState::TextSearchBack() {
  // Before the line on top, so that the match shown on top is passed; a few matches a pass,
  // as most lines that hold the word stand in a topic.
  constexpr size_t kMatchesAPass = 16;
  // From any screen but a topic the search starts at the end of the text.
  int64_t before = std::numeric_limits<int64_t>::max();
  if (now_.screen == Screen::kTopic) {
    const int line = std::max(TopLine(), match_);
    before = line < static_cast<int>(lineStarts_.size()) ? lineStarts_[static_cast<size_t>(line)]
                                                         : topicEndOffset_;
  }
  for (;;) {
    const std::vector<TextMatch> matches = FindInTextBefore(book_, before, search_, kMatchesAPass);
    if (matches.empty()) {
      message_ = "not found before here: " + search_;
      return;
    }
    // Taken from the back, as the nearest match before the place shown is wanted first.
    for (auto at = matches.rbegin(); at != matches.rend(); ++at) {
      if (ShowMatch(*at)) return;
    }
    // The front match is the farthest back, so the next pass takes up before it and none is tried
    // twice.
    before = matches.front().line;
  }
}

bool ReaderState::ShowMatch(const TextMatch& match) {
  const Standpoint before = now_;
  const int match_before = match_;
  const bool same = now_.screen == Screen::kTopic && now_.topic.list == match.topic.list &&
                    now_.topic.index == match.topic.index;
  // A match in the topic already shown only moves the top row, and adds nothing to the history.
  if (!same) Open(match.topic);
  const auto at = std::find(lineStarts_.begin(), lineStarts_.end(), match.line);
  if (at == lineStarts_.end()) {
    if (!same) {
      Back();
      now_ = before;
      match_ = match_before;
    }
    return false;
  }
  // The position among the starts is also the line's number in rows_.
  match_ = static_cast<int>(at - lineStarts_.begin());
  now_.top = FirstRowOf(layout_, match_);
  message_.clear();
  return true;
}

void ReaderState::StepTopic(bool next) {
  RecordRef to{};
  const bool found = next ? NextTopic(book_, now_.topic, to) : PreviousTopic(book_, now_.topic, to);
  if (found) {
    Open(to);
    return;
  }
  // With no topic that way, the list the topic belongs to names the end reached; a group's topic
  // is told as the main menu's.
  const UpPlace up = UpOf(book_, now_.topic);
  const char* list = up.kind == UpPlace::Kind::kIndex     ? "the index"
                     : up.kind == UpPlace::Kind::kCsaList ? "the C/S/A list"
                                                          : "the main menu";
  message_ = std::string(next ? "the last topic of " : "the first topic of ") + list;
}

void ReaderState::Up() {
  const UpPlace up = UpOf(book_, now_.topic);
  switch (up.kind) {
    case UpPlace::Kind::kGroupHead:
      Open(up.head);
      return;
    case UpPlace::Kind::kMenu:
      Go({up.head.list == ListId::kT ? Screen::kTList : Screen::kMenu, up.head.index, 0, {}});
      return;
    case UpPlace::Kind::kIndex:
      // The record's index is used as the bar, which is right only while the index shows every
      // name. The top is left at 0 and Settle scrolls to the bar.
      typeAhead_.clear();
      Go({Screen::kIndex, up.head.index, 0, {}});
      return;
    case UpPlace::Kind::kCsaList:
      Go({Screen::kCsaList, up.head.index, 0, {}});
      return;
  }
}

void ReaderState::GoTo(const std::string& name) {
  RecordRef ref{};
  if (!FindTopic(book_, name, 0, ref)) {
    message_ = "no topic named " + name;
    return;
  }
  Open(ref);
}

std::string ReaderState::CompleteName(std::string& text) const {
  const std::string stored = StoredName(text);
  std::string common;
  std::vector<std::string> names;
  constexpr ListId kLists[] = {ListId::kMenu, ListId::kN, ListId::kCsa};
  for (const ListId list : kLists) {
    const dump::ListView view = dump::ViewList(book_.catalog.contents, list);
    for (int i = 0; i < view.count; ++i) {
      if (!HasPlace(book_, {list, i})) continue;
      const std::string name(view.records[i].name);
      // A name found in more than one list is counted once.
      if (!name.starts_with(stored) || std::find(names.begin(), names.end(), name) != names.end()) {
        continue;
      }
      if (names.empty()) {
        // Starts as the first whole name and is cut by each later one to what they share: BERTHS
        // and then BERTH leave BERTH.
        common = name;
      } else {
        size_t n = 0;
        while (n < common.size() && n < name.size() && common[n] == name[n]) ++n;
        common.resize(n);
      }
      names.push_back(name);
    }
  }
  if (names.empty()) return "no name begins so";
  // With those two names, BE is completed to BERTH. Asked again with BERTH there is nothing to
  // add, so text stays and both names are returned.
  if (common.size() > stored.size()) {
    text = common;
    return "";
  }
  // No further to go: the names, for the reader to choose (the row cuts what does not fit).
  std::string said =
      std::to_string(names.size()) + (names.size() == 1 ? " name begins so:" : " names begin so:");
  const char* gap = " ";
  for (const std::string& name : names) {
    said += gap + name;
    gap = ", ";
  }
  return said;
}

}  // namespace orvcat::view
