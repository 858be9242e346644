/*
 * Works out the byte range of each catalogued marker line's topic. TopicsOf walks the filed lines
 * forward to set the starts, then backward to set the ends; TopicAt looks a start up by binary
 * search, so it needs the topics in ascending order of begin.
 */
#include "lsp/topic_ranges.h"

#include <algorithm>

#include "lsp/read_spans.h"

namespace orvcat::lsp {

std::vector<Topic> TopicsOf(const Document& document) {
  std::vector<Topic> topics;
  bool seenT = false;
  for (const FiledLine& filed : document.check.filed) {
    seenT = seenT || filed.kind == 'T';
    if (filed.kind == 'M' && !seenT) continue;
    const int64_t begin = OffsetOfPlace(document, filed.line, filed.column);
    if (!topics.empty() && topics.back().line == filed.line) continue;  // one line, one topic
    topics.push_back({filed.kind, filed.line, begin, 0});
  }
  const auto size = static_cast<int64_t>(document.bytes.size());
  // With T at 0, M at 10, T at 30 and 50 bytes, the backward walk gives the ends 50, 30 and 30:
  // the first T spans its M.
  int64_t nextAny = size;
  int64_t nextT = size;
  for (auto at = topics.rbegin(); at != topics.rend(); ++at) {
    at->end = at->kind == 'T' ? nextT : nextAny;
    nextAny = at->begin;
    if (at->kind == 'T') nextT = at->begin;
  }
  return topics;
}

const Topic* TopicAt(const std::vector<Topic>& topics, int64_t begin) {
  const auto at = std::lower_bound(topics.begin(), topics.end(), begin,
                                   [](const Topic& t, int64_t wanted) { return t.begin < wanted; });
  return at != topics.end() && at->begin == begin ? &*at : nullptr;
}

}  // namespace orvcat::lsp
