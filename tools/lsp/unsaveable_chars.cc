/*
 * Keeps the offsets of unsaveable characters in step with their bytes after an edit or a change of
 * line ends.
 */
#include "lsp/unsaveable_chars.h"

#include <utility>

namespace orvcat::lsp {

void SpliceUnsaveable(std::vector<Unsaveable>& list, int64_t start, int64_t removed,
                      const std::vector<Unsaveable>& marks, int64_t inserted) {
  if (list.empty() && marks.empty()) return;
  std::vector<Unsaveable> result;
  result.reserve(list.size() + marks.size());
  for (const Unsaveable& u : list) {
    if (u.offset < start) result.push_back(u);
  }
  for (const Unsaveable& u : marks) result.push_back({start + u.offset, u.codePoint});
  for (const Unsaveable& u : list) {
    // With 4 bytes at 10 replaced by 6, an entry at 14 moves to 16; those at 10 to 13 pass neither
    // loop's test and go.
    if (u.offset >= start + removed) result.push_back({u.offset - removed + inserted, u.codePoint});
  }
  list = std::move(result);
}

void RemapUnsaveable(std::vector<Unsaveable>& list, std::string_view before,
                     std::string_view after) {
  // Both carry on from entry to entry, so list must ascend. From "a\nb" to "a\r\nb" an offset of 2
  // becomes 3.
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
