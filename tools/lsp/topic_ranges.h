// Where the topics and groups of a text begin and end: the outline's ranges and the folds.
#pragma once

#include <cstdint>
#include <vector>

#include "lsp/document_store.h"

namespace orvcat::lsp {

// One catalogued marker line and the bytes of its topic.
struct Topic {
  char kind;
  int64_t line;   // the marker line, 1-based, counted by line feeds
  int64_t begin;  // the marker line's first byte
  int64_t end;    // T: the end of its group (the next T marker line or the end of the text);
                  // any other: the next catalogued marker line, or the end of the text
};

// The topics of document in text order: every marker line orvcat files into the catalog,
// up to its stop (M lines before the first T item are in no group and no catalog).
std::vector<Topic> TopicsOf(const Document& document);

// The topic whose marker line begins at begin, or null.
const Topic* TopicAt(const std::vector<Topic>& topics, int64_t begin);

}  // namespace orvcat::lsp
