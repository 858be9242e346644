#include "view/text_search.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "scan/read_walk.h"
#include "view/topic_links.h"

namespace orvcat::view {
namespace {

using dump::ListId;

bool Holds(const std::string& line, const std::string& word) {
  const auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  return std::search(line.begin(), line.end(), word.begin(), word.end(), same) != line.end();
}

// The record with a place whose offset is the last at or before at; false before the first.
bool TopicAt(const HelpBook& book, int64_t at, RecordRef& out) {
  // The T list holds the menu's T records again: the menu's stand for them.
  constexpr ListId kLists[] = {ListId::kMenu, ListId::kN, ListId::kCsa};
  bool found = false;
  int64_t best = -1;
  for (const ListId list : kLists) {
    const dump::ListView view = dump::ViewList(book.catalog.contents, list);
    for (int i = 0; i < view.count; ++i) {
      if (!HasPlace(book, {list, i})) continue;
      const int64_t offset = view.records[i].offset;
      if (offset <= at && offset > best) {
        best = offset;
        out = {list, i};
        found = true;
      }
    }
  }
  return found;
}

// Keeps the last max of the matches pushed.
void Keep(std::vector<TextMatch>& kept, const TextMatch& match, size_t max) {
  if (kept.size() == max) kept.erase(kept.begin());
  kept.push_back(match);
}

// The lines of a text that hold a word, read by read from a read start on, up to the first
// line that begins at or after until. Of a line it keeps only the bytes a match across two
// reads can need, so that a text of one long line is searched in a few bytes of memory.
class LineSearch {
 public:
  LineSearch(TextSource& text, int64_t from, int64_t until, const std::string& word)
      : reads_(text, from), until_(until), word_(word) {}

  // The next line that holds the word: where it begins and where its last read ends. False
  // once no line is left.
  bool Next(int64_t* line, int64_t* line_end) {
    while (!done_ && reads_.Next()) {
      if (atLineStart_) {
        lineStart_ = reads_.start();
        if (lineStart_ >= until_) break;
        atLineStart_ = hit_ = false;
        tail_.clear();
      }
      const char* text = reads_.text();
      const auto length = static_cast<size_t>(reads_.length());
      if (!hit_) {
        tail_.append(text, length);
        hit_ = Holds(tail_, word_);
        if (tail_.size() >= word_.size()) tail_.erase(0, tail_.size() - (word_.size() - 1));
      }
      if (text[length - 1] != '\n') continue;
      atLineStart_ = true;
      if (hit_) return Hit(line, line_end);
    }
    done_ = true;
    // The last line, without a LF.
    if (!atLineStart_ && hit_) {
      atLineStart_ = true;
      return Hit(line, line_end);
    }
    return false;
  }

 private:
  bool Hit(int64_t* line, int64_t* line_end) {
    *line = lineStart_;
    *line_end = reads_.end();
    return true;
  }

  ReadWalk reads_;
  int64_t until_;
  const std::string& word_;
  std::string tail_;
  int64_t lineStart_ = 0;
  bool atLineStart_ = true;
  bool hit_ = false;
  bool done_ = false;
};

}  // namespace

TextMatch FindInText(HelpBook& book, int64_t from, const std::string& word) {
  TextMatch match{false, 0, 0, {ListId::kMenu, 0}};
  if (word.empty()) return match;
  LineSearch lines(book.text, from, INT64_MAX, word);
  while (lines.Next(&match.line, &match.lineEnd)) {
    if (TopicAt(book, match.line, match.topic)) {
      match.found = true;
      return match;
    }
  }
  return match;
}

std::vector<TextMatch> FindInTextBefore(HelpBook& book, int64_t before, const std::string& word,
                                        size_t max) {
  std::vector<TextMatch> kept;
  if (word.empty() || max == 0 || before <= 0) return kept;
  LineSearch lines(book.text, 0, before, word);
  TextMatch match{true, 0, 0, {ListId::kMenu, 0}};
  while (lines.Next(&match.line, &match.lineEnd)) {
    if (TopicAt(book, match.line, match.topic)) Keep(kept, match, max);
  }
  return kept;
}

}  // namespace orvcat::view
