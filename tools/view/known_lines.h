// The line of the text on which an offset falls, counted on from the nearest line already known.
#pragma once

#include <cstdint>
#include <map>

#include "scan/text_source.h"

namespace orvcat::view {

// The lines of one text, learnt as they are asked for: each answer is kept, and the next is
// counted forward or backward from the nearest offset whose line is known.
class KnownLines {
 public:
  // The 1-based line of text on which offset falls: 1 and the line feeds before it. Where a
  // read of the text fails or ends before offset, the line feeds up to there.
  int64_t LineOf(TextSource& text, int64_t offset);

 private:
  // The line feeds in [from, to) of text, as far as it can be read.
  static int64_t LineFeeds(TextSource& text, int64_t from, int64_t to);

  std::map<int64_t, int64_t> known_{{0, 1}};  // offset: its line
};

}  // namespace orvcat::view
