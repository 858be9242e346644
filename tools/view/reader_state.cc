#include "view/reader_state.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string_view>
#include <utility>

#include "view/check_rows.h"

namespace orvcat::view {
namespace {

using dump::ListId;

// A topic longer than this many lines, or bytes, is shown up to there.
constexpr size_t kTopicRowsMax = 1000000;
constexpr size_t kTopicBytesMax = size_t{64} << 20;
constexpr int kEscapeCode = 27;
constexpr int kCtrlGCode = 7;

}  // namespace

ReaderState::ReaderState(HelpBook& book) : book_(book) {
  now_ = {Screen::kMenu, 0, 0, {ListId::kMenu, 0}};
}

ReaderState::~ReaderState() = default;

bool ReaderState::OnList() const {
  return now_.screen != Screen::kTopic && now_.screen != Screen::kKeys &&
         now_.screen != Screen::kCheck;
}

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
  if (search_.empty()) return std::string::npos;
  const auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  const auto it = std::search(row.begin() + std::min(at, row.size()), row.end(), search_.begin(),
                              search_.end(), same);
  return it == row.end() ? std::string::npos : static_cast<size_t>(it - row.begin());
}

void ReaderState::Settle(int body_rows, int cols) {
  if (now_.screen == Screen::kKeys) return;
  if (OnList()) {
    const int count = static_cast<int>(Entries().size());
    now_.selected = std::clamp(now_.selected, 0, std::max(0, count - 1));
    if (now_.selected < now_.top) now_.top = now_.selected;
    if (now_.selected >= now_.top + body_rows) now_.top = now_.selected - body_rows + 1;
    return;
  }
  if (now_.screen == Screen::kTopic && message_.empty() &&
      PlaceOfRecord(book_, now_.topic) == RecordPlace::kElsewhere) {
    message_ = "leads elsewhere: offset " + std::to_string(RecordOf(book_, now_.topic).offset) +
               " does not follow its marker line";
  }
  if (cols != layoutCols_) {
    const int line = now_.top < static_cast<int>(layout_.size()) ? layout_[now_.top].line
                                                                 : static_cast<int>(rows_.size());
    layoutCols_ = cols;
    LayOutRows();
    now_.top = line < static_cast<int>(rows_.size()) ? FirstRowOf(layout_, line)
                                                     : static_cast<int>(layout_.size());
  }
  const int total = static_cast<int>(layout_.size()) + 1;  // and the line that ends it
  now_.top = std::clamp(now_.top, 0, std::max(0, total - body_rows));
}

Question ReaderState::Act(const Key& key, int body_rows, bool& quit) {
  quit = false;
  const Action action = ActionOf(key);
  // On the keys screen q still quits; any other key goes back.
  if (now_.screen == Screen::kKeys) {
    if (action == Action::kQuit) {
      quit = true;
    } else {
      Back();
    }
    return Question::kNone;
  }
  if (narrowing_ && Narrow(key)) return Question::kNone;
  // An extended key only moves, and leaves the notice standing.
  if (key.code == 0) {
    Move(action, body_rows);
    return Question::kNone;
  }
  message_.clear();
  const bool list = OnList();
  switch (action) {
    case Action::kQuit:
      quit = true;
      break;
    case Action::kPageOn:
      (list ? now_.selected : now_.top) += body_rows;
      break;
    case Action::kOpen:
      if (list) {
        const std::vector<Entry> entries = Entries();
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
    case Action::kFind:
      if (!list) return Question::kTopicSearch;
      if (now_.screen == Screen::kIndex) {
        narrowing_ = true;
        typeAhead_.clear();
        now_.selected = 0;
        now_.top = 0;
      }
      break;
    case Action::kTopicNext:
      if (list) break;
      if (search_.empty()) {
        message_ = "no search yet: / asks for a word";
      } else {
        TopicSearch(true);
      }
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
    indexMatch_ = -1;
    IndexSearch(false);
  } else if (question == Question::kTopicSearch) {
    search_ = answer;
    TopicSearch(false);
  }
}

void ReaderState::Move(Action action, int page) {
  const bool list = OnList();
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
      at = list ? static_cast<int>(Entries().size()) - 1 : static_cast<int>(layout_.size());
      break;
    default:
      break;
  }
  at = std::max(at, 0);
  now_.top = std::max(now_.top, 0);
}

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
    typeAhead_ +=
        static_cast<char>(key.code >= 'a' && key.code <= 'z' ? key.code - 'a' + 'A' : key.code);
  }
  now_.selected = 0;
  now_.top = 0;
  return true;
}

void ReaderState::Go(Standpoint next) {
  history_.push_back(now_);
  now_ = next;
  message_.clear();
}

void ReaderState::Open(RecordRef ref) {
  const ItemRecord& record = RecordOf(book_, ref);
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
  if (now_.screen == Screen::kTopic) LoadTopic(now_.topic);
  if (now_.screen == Screen::kCheck) Back();  // a check is made afresh, not kept
}

void ReaderState::LoadTopic(RecordRef ref) {
  rows_.clear();
  match_ = -1;
  // A line is shown whole however many reads it took, so a long line wraps at the window's
  // width and a search finds a word a read cut.
  LineJoiner joiner(rows_);
  topicEnd_ = WalkTopic(book_.text, RecordOf(book_, ref).offset, [&](const ReadWalk& reads) {
    return joiner.Add(reads.text(), reads.length(), kTopicBytesMax) && rows_.size() < kTopicRowsMax;
  });
  LayOutRows();
}

void ReaderState::LayOutRows() {
  layout_ = LayOut(rows_, layoutCols_);
}

void ReaderState::IndexSearch(bool next) {
  RecordRef found{};
  if (indexQuery_.empty() || !SearchIndex(book_, indexQuery_, indexMatch_, found)) {
    message_ =
        "no " + std::string(next ? "more index entries" : "index entry") + " for " + indexQuery_;
    return;
  }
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
  std::vector<std::string> report;
  if (check_ == nullptr || !CheckRows(book_, *check_, kTopicRowsMax, report)) {
    message_ = "no room for the check's report";
    return;
  }
  Go({Screen::kCheck, 0, 0, now_.topic});
  rows_ = std::move(report);
  LayOutRows();
  topicEnd_ = TopicEnd::kTextEnd;
}

}  // namespace orvcat::view
