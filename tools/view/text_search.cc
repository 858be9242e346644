#include "view/text_search.h"

#include <algorithm>
#include <cctype>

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

}  // namespace

TextMatch FindInText(HelpBook& book, int64_t from, const std::string& word) {
  TextMatch match{false, 0, 0, {ListId::kMenu, 0}};
  if (word.empty()) return match;
  ReadWalk reads(book.text, from);
  std::string line;
  int64_t line_start = from;
  while (reads.Next()) {
    if (line.empty()) line_start = reads.start();
    line.append(reads.text(), static_cast<size_t>(reads.length()));
    if (line.back() != '\n') continue;
    if (Holds(line, word) && TopicAt(book, line_start, match.topic)) {
      match.found = true;
      match.line = line_start;
      match.lineEnd = reads.end();
      return match;
    }
    line.clear();
  }
  if (!line.empty() && Holds(line, word) && TopicAt(book, line_start, match.topic)) {
    match.found = true;
    match.line = line_start;
    match.lineEnd = reads.end();
  }
  return match;
}

std::vector<TextMatch> FindInTextBefore(HelpBook& book, int64_t before, const std::string& word,
                                        size_t max) {
  std::vector<TextMatch> kept;
  if (word.empty() || max == 0 || before <= 0) return kept;
  ReadWalk reads(book.text, 0);
  std::string line;
  int64_t line_start = 0;
  TextMatch match{true, 0, 0, {ListId::kMenu, 0}};
  while (reads.Next()) {
    if (line.empty()) {
      line_start = reads.start();
      if (line_start >= before) return kept;
    }
    line.append(reads.text(), static_cast<size_t>(reads.length()));
    if (line.back() != '\n') continue;
    if (Holds(line, word) && TopicAt(book, line_start, match.topic)) {
      match.line = line_start;
      match.lineEnd = reads.end();
      Keep(kept, match, max);
    }
    line.clear();
  }
  if (!line.empty() && Holds(line, word) && TopicAt(book, line_start, match.topic)) {
    match.line = line_start;
    match.lineEnd = reads.end();
    Keep(kept, match, max);
  }
  return kept;
}

}  // namespace orvcat::view
