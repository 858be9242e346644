// Where the screen reader stands in a help book: its screens, history and searches, moved by keys.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/window.h"
#include "dump/check_run.h"
#include "view/help_book.h"
#include "view/key_table.h"
#include "view/known_lines.h"
#include "view/text_search.h"
#include "view/topic_lines.h"
#include "view/topic_walk.h"

namespace orvcat::view {

// Where the reader stands: what the history keeps and Backspace goes back to.
struct Standpoint {
  Screen screen;
  int selected;  // in a list: the entry under the bar
  int top;       // the first entry or row shown
  RecordRef topic;
};

// One entry of a list screen, indented by depth.
struct Entry {
  RecordRef ref;
  int depth;
};

// What the reader asks for on the prompt row before it can go on.
enum class Question { kNone, kIndexSearch, kTopicSearch, kTextSearch, kGoTo };

// The reader's state over book, which must outlive it: the screen shown, the history, the rows
// of the topic or check shown, the searches, the notice. It draws nothing and reads no key.
class ReaderState {
 public:
  // set: the keys it takes, the reader's own or a vi user's; chop: long lines cut at the
  // width and shifted sideways, rather than wrapped.
  explicit ReaderState(HelpBook& book, KeySet set = KeySet::kDefault, bool chop = false);
  ~ReaderState();
  ReaderState(const ReaderState&) = delete;
  ReaderState& operator=(const ReaderState&) = delete;

  // Acts on key with body_rows rows to a page. Returns the question to put before the action
  // can end (answered through Answer), kNone when it has ended. False in quit when the key
  // quits the reader.
  Question Act(const Key& key, int body_rows, bool& quit);
  // The answer to the question Act put: an index search or a topic search for it. A question
  // left without an answer (Esc, an empty Enter) is not answered: nothing is searched.
  void Answer(Question question, const std::string& answer);
  // Keeps the bar and the rows shown within the body's body_rows rows of cols columns before a
  // screen is drawn (the topic laid out again at a new width, its top line kept), and tells of
  // a topic that leads elsewhere.
  void Settle(int body_rows, int cols);

  // Completes text, a topic's name being typed, to the longest beginning that the stored names
  // of every record with a place that begin with it share. When it cannot go further, returns
  // what they are ("3 names begin so: BERTHS, ..."), or that none begins so; else empty.
  std::string CompleteName(std::string& text) const;

  // The entries of the list screen shown; none on another screen.
  std::vector<Entry> Entries() const;
  // Where the last topic search stands in row from at on, letters of either case alike; npos
  // when it does not, or when there was none.
  size_t FindMatch(const std::string& row, size_t at) const;
  // The 1-based line of the text on which offset falls.
  int64_t LineOf(int64_t offset);

  const HelpBook& book() const { return book_; }
  KeySet keySet() const { return keySet_; }
  bool chopped() const { return chop_; }
  const Standpoint& now() const { return now_; }
  const std::vector<Standpoint>& history() const { return history_; }
  // The lines of the topic or the check shown.
  const std::vector<std::string>& rows() const { return rows_; }
  // Those lines laid out at the width of the last Settle: the rows the screen shows.
  const std::vector<TopicRow>& layout() const { return layout_; }
  TopicEnd topicEnd() const { return topicEnd_; }
  const std::string& search() const { return search_; }
  // The beginning the index is narrowed to; empty for every name.
  const std::string& typeAhead() const { return typeAhead_; }
  // True while the keys typed narrow the index ('/' there), until Enter or Esc.
  bool narrowing() const { return narrowing_; }
  // The notice over the screen; empty for none.
  const std::string& message() const { return message_; }

 private:
  // While the index narrows, characters narrow it; Enter keeps it so, Esc or Ctrl+G shows every
  // name again. False for a key that is not the narrowing's (it moves the bar).
  bool Narrow(const Key& key);
  // Moves the bar or the rows shown; the action of an extended key.
  void Move(Action action, int page);
  // Tab and Shift+Tab: the bar on the next or previous entry with a place, round the list.
  void NextItem(int step);
  void Go(Standpoint next);
  void Open(RecordRef ref);
  void Back();
  void LoadTopic(RecordRef ref);
  // Lays the lines out again at layoutCols_.
  void LayOutRows();
  void IndexSearch(bool next);
  void TopicSearch(bool next);
  void TopicSearchBack();
  // Searches the whole text for search_ from after the top line shown (the start of the text on
  // a list) and opens the topic of the first match, its line on top.
  void TextSearch();
  // Searches the whole text back for search_ from before the top line shown and opens the
  // topic of the last match there, its line on top.
  void TextSearchBack();
  // Shows match's line on top of its topic, opened when another is shown; false, and the
  // reader left where it stood, when that topic does not show the line (a marker line, an S
  // or A record's text).
  bool ShowMatch(const TextMatch& match);
  void StepTopic(bool next);
  void Up();
  void GoTo(const std::string& name);
  // The topic's line shown on top.
  int TopLine() const;
  // Runs the whole check of the catalog against its text and shows what it says.
  void Check();
  bool OnList() const;

  HelpBook& book_;
  KeySet keySet_;
  bool chop_;
  size_t shift_ = 0;  // with chop_: the bytes of each line left of the window
  Standpoint now_{};
  std::vector<Standpoint> history_;
  std::vector<std::string> rows_;
  std::vector<TopicRow> layout_;
  std::vector<int64_t> lineStarts_;  // the raw offset of each line of a topic
  int64_t topicEndOffset_ = 0;       // the raw offset after its last line
  int layoutCols_ = kWindowCols;
  TopicEnd topicEnd_ = TopicEnd::kTextEnd;
  std::string search_;
  std::string typeAhead_;
  bool narrowing_ = false;
  bool textSearch_ = false;  // the last search was of the whole text: } goes on with it
  int match_ = -1;           // the topic's line of the last match shown; -1 for none
  std::string indexQuery_;
  int indexMatch_ = -1;
  std::string message_;
  KnownLines lines_;
  std::unique_ptr<dump::CatalogCheck> check_;  // the last check's storage, once there was one
};

}  // namespace orvcat::view
