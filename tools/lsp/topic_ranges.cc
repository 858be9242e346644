/*
 * Turns the marker lines filed for a document into topics with byte ranges: a forward pass
 * collects the beginnings, a backward pass fills in the ends.
 */
#include "lsp/topic_ranges.h"

#include <algorithm>

#include "lsp/read_spans.h"

namespace orvcat::lsp {

std::vector<Topic> TopicsOf(const Document& document) {
  std::vector<Topic> topics;
  bool seen_t = false;
  for (const FiledLine& filed : document.check.filed) {
    seen_t = seen_t || filed.kind == 'T';
    if (filed.kind == 'M' && !seen_t) continue;
    const int64_t begin = OffsetOfPlace(document, filed.line, filed.column);
    if (!topics.empty() && topics.back().line == filed.line) continue;  // one line, one topic
    topics.push_back({filed.kind, filed.line, begin, 0});
  }
  const auto size = static_cast<int64_t>(document.bytes.size());
  int64_t next_any = size;
  int64_t next_t = size;
  // Going backwards, the beginning that ends a topic is already known: T at 0, N at 40 and T at 90
  // in 120 bytes end at 90, 90 and 120.
  for (auto at = topics.rbegin(); at != topics.rend(); ++at) {
    at->end = at->kind == 'T' ? next_t : next_any;
    next_any = at->begin;
    if (at->kind == 'T') next_t = at->begin;
  }
  return topics;
}

const Topic* TopicAt(const std::vector<Topic>& topics, int64_t begin) {
  // Needs topics ascending by begin; an offset inside a topic gives null.
  const auto at = std::lower_bound(topics.begin(), topics.end(), begin,
                                   [](const Topic& t, int64_t wanted) { return t.begin < wanted; });
  return at != topics.end() && at->begin == begin ? &*at : nullptr;
}

}  // namespace orvcat::lsp
