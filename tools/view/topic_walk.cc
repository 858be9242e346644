#include "view/topic_walk.h"

#include "scan/read_rules.h"

namespace orvcat::view {

TopicEnd WalkTopic(FileText& text, int64_t offset,
                   const std::function<bool(const ReadWalk&)>& each) {
  // A small first fetch: most topics are a few lines, and a seek and a few bytes is all
  // they should cost, however large the text.
  constexpr size_t kFirstFetch = 4096;
  ReadWalk reads(text, offset, kFirstFetch);
  while (reads.Next()) {
    if (IsMarkerRead({reads.text(), static_cast<size_t>(reads.length())}))
      return TopicEnd::kMarkerLine;
    if (!each(reads)) return TopicEnd::kStopped;
  }
  return reads.failed() ? TopicEnd::kReadError : TopicEnd::kTextEnd;
}

}  // namespace orvcat::view
