/*
 * Counts, splices and remaps a list of unsaveable characters held in ascending order of offset.
 * The binary search in FirstFrom and the single pass of RemapUnsaveable both depend on that order,
 * and SpliceUnsaveable keeps it by adding the entries before, within and after the change in turn.
 */
#include "lsp/unsaveable_chars.h"

#include <algorithm>

namespace orvcat::lsp {
namespace {

std::vector<Unsaveable>::const_iterator FirstFrom(const std::vector<Unsaveable>& list,
                                                  int64_t offset) {
  return std::lower_bound(list.begin(), list.end(), offset,
                          [](const Unsaveable& u, int64_t wanted) { return u.offset < wanted; });
}

}  // namespace

int64_t WidthBefore(const std::vector<Unsaveable>& list, int64_t begin, int64_t end,
                    PositionEncoding units) {
  int64_t extra = 0;
  for (auto at = FirstFrom(list, begin); at != list.end() && at->offset < end; ++at) {
    extra += UnitsOf(at->codePoint, units) - 1;
  }
  return extra;
}

void SpliceUnsaveable(std::vector<Unsaveable>& list, int64_t start, int64_t removed,
                      const std::vector<Unsaveable>& marks, int64_t inserted) {
  if (list.empty() && marks.empty()) return;
  std::vector<Unsaveable> result;
  result.reserve(list.size() + marks.size());
  for (const Unsaveable& u : list) {
    if (u.offset < start) result.push_back(u);
  }
  for (const Unsaveable& u : marks) result.push_back({start + u.offset, u.codePoint});
  // With start 5, removed 3 and inserted 1, an entry at 9 moves to 7, while those at 5 to 7 are
  // dropped.
  for (const Unsaveable& u : list) {
    if (u.offset >= start + removed) result.push_back({u.offset - removed + inserted, u.codePoint});
  }
  list = std::move(result);
}

void RemapUnsaveable(std::vector<Unsaveable>& list, std::string_view before,
                     std::string_view after) {
  // i and j carry on from entry to entry, so both texts are walked once. From "a\n?" to "a\r\n?"
  // the offset 2 becomes 3.
  size_t i = 0;
  size_t j = 0;
  for (Unsaveable& u : list) {
    while (i < static_cast<size_t>(u.offset) && i < before.size() && j < after.size()) {
      if (before[i] == after[j]) {
        ++i, ++j;
      } else if (after[j] == '\r') {
        ++j;  // a carriage return put in
      } else {
        ++i;  // one taken out
      }
    }
    u.offset = static_cast<int64_t>(j);
  }
}

}  // namespace orvcat::lsp
