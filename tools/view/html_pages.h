// The help's web pages composed as bytes: the index page and a page per topic, apart from
// where they are written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "view/help_book.h"
#include "view/topic_walk.h"
#include "view/view_options.h"
#include "view/word_index.h"

namespace orvcat::view {

// A link of a topic page: href empty when there is none (the first page has no previous).
struct PageLink {
  std::string href;
  std::string title;  // escaped HTML text
};

// Where a topic page leads besides its text.
struct TopicNeighbours {
  PageLink next;
  PageLink previous;
  PageLink up;
  std::string groupTitle;       // the group's head, escaped; empty outside a group
  std::vector<PageLink> group;  // the group's topics in order; this page's own has no href
};

// One topic page: the records that lead to its offset, in list order, and what it links to.
struct TopicPageParts {
  int64_t offset;
  std::vector<RecordRef> refs;
  int64_t line;  // the text's line on which offset falls
  TopicNeighbours neighbours;
};

// The name of the record at ref as its marker line writes it, escaped; "(no name)" for none.
std::string TitleOf(HelpBook& book, RecordRef ref, TextEncoding encoding);

// The index page: the main menu, the index, the C/S/A list and the T list as links by their
// written names, the records with no place out of the way, and the search over words.js.
// words_full: the word index dropped words, and the page says how far it knows them.
std::string IndexPage(HelpBook& book, TextEncoding encoding, bool words_full);

// Composes the page of one topic into out, its words into words. Whenever out holds 1 MiB or
// more it is handed to spill, which takes the bytes (and clears out) or gives false to stop;
// what is left in out at the return is the page's end. The outcome is the topic walk's.
TopicEnd TopicPage(HelpBook& book, const TopicPageParts& parts, TextEncoding encoding,
                   WordIndex& words, std::string& out,
                   const std::function<bool(std::string&)>& spill);

}  // namespace orvcat::view
