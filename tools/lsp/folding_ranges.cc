#include "lsp/folding_ranges.h"

#include "lsp/topic_ranges.h"

namespace orvcat::lsp {
namespace {

// The client's last line of the bytes [begin, end): the line before the one end begins,
// unless end is the buffer's end and no line begins there.
int64_t LastLine(const Document& document, int64_t end) {
  const Position at = document.PositionAt(end);
  return at.character == 0 && at.line > 0 ? at.line - 1 : at.line;
}

}  // namespace

Json FoldingRanges(const Document& document) {
  Json folds = Json::array();
  for (const Topic& topic : TopicsOf(document)) {
    const int64_t first = document.PositionAt(topic.begin).line;
    const int64_t last = LastLine(document, topic.end);
    if (last <= first) continue;
    folds.push_back({{"startLine", first}, {"endLine", last}, {"kind", "region"}});
  }
  return folds;
}

}  // namespace orvcat::lsp
