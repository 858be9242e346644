// A search of the whole help text for a word, from a place on, across topics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/help_book.h"

namespace orvcat::view {

// Where a search of the text found its word.
struct TextMatch {
  bool found;
  int64_t line;     // the raw offset of the first byte of the line that holds it
  int64_t lineEnd;  // the raw offset after that line
  RecordRef topic;  // the record with a place whose topic that line may stand in
};

// The first line from raw offset from on (a line is the reads up to a line feed) that holds
// word, letters of either case alike, and that stands after a cataloged record's offset: the
// record is the one whose offset is the last at or before the line (the menu's record first).
// A match never spans a line end. found is false when no line after from holds it.
TextMatch FindInText(HelpBook& book, int64_t from, const std::string& word);

// The last matches, at most max of them and in the text's order, that FindInText would find on
// lines that begin before raw offset before; none when no such line holds word. Reads the text
// from its start up to before.
std::vector<TextMatch> FindInTextBefore(HelpBook& book, int64_t before, const std::string& word,
                                        size_t max);

}  // namespace orvcat::view
