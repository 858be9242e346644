/*
 * Finds line numbers by counting line feeds between the asked offset and the nearest one
 * remembered, so that asking about neighbouring offsets reads little of the text.
 */
#include "view/known_lines.h"

#include <algorithm>
#include <iterator>

namespace orvcat::view {
namespace {

constexpr size_t kBlockSize = 64 * 1024;

}  // namespace

int64_t KnownLines::LineFeeds(TextSource& text, int64_t from, int64_t to) {
  char block[kBlockSize];
  int64_t feeds = 0;
  for (int64_t at = from; at < to;) {
    const long n =
        text.ReadAt(block, static_cast<size_t>(std::min<int64_t>(sizeof block, to - at)), at);
    if (n <= 0) break;
    feeds += std::count(block, block + n, '\n');
    at += n;
  }
  return feeds;
}

int64_t KnownLines::LineOf(TextSource& text, int64_t offset) {
  if (offset < 0) offset = 0;
  const auto after = known_.lower_bound(offset);
  if (after != known_.end() && after->first == offset) return after->second;
  // known_ always holds offset 0, so a known offset stands before any other.
  const auto before = std::prev(after);
  int64_t line = 0;
  // With 0 and 1000 known, 400 is counted forward from 0, but 900 backward over the 100 bytes up
  // to 1000, whose feeds are taken off the later line.
  if (after == known_.end() || offset - before->first <= after->first - offset) {
    line = before->second + LineFeeds(text, before->first, offset);
  } else {
    line = after->second - LineFeeds(text, offset, after->first);
  }
  known_.emplace_hint(after, offset, line);
  return line;
}

}  // namespace orvcat::view
