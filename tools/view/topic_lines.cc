/*
 * Joins reads into whole lines, then cuts the lines into screen rows that refer to them by index
 * and byte range.
 */
#include "view/topic_lines.h"

#include <algorithm>

namespace orvcat::view {

bool LineJoiner::Add(const char* bytes, size_t n, size_t bytes_max) {
  if (bytes_ + n > bytes_max) return false;
  bytes_ += n;
  // A line stays open until a read ends in a line feed, so the next read extends it instead of
  // starting another.
  if (!open_) {
    lines_.emplace_back();
    open_ = true;
  }
  std::string& line = lines_.back();
  line.append(bytes, n);
  if (!line.empty() && line.back() == '\n') {
    line.pop_back();
    open_ = false;
  }
  return true;
}

std::vector<TopicRow> LayOut(const std::vector<std::string>& lines, int cols) {
  std::vector<TopicRow> rows;
  // At least 2, because a cut row advances by width - 1 and a width of 1 would never end the loop.
  // At width 10, 25 bytes give rows of 9, 9 and 7.
  const size_t width = static_cast<size_t>(std::max(cols, 2));
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t length = lines[i].size();
    const int line = static_cast<int>(i);
    if (length <= width) {
      rows.push_back({line, 0, length, false});
      continue;
    }
    // One column of each cut row holds the mark; the last row may fill the width.
    size_t from = 0;
    for (; length - from > width; from += width - 1) rows.push_back({line, from, width - 1, true});
    rows.push_back({line, from, length - from, false});
  }
  return rows;
}

int FirstRowOf(const std::vector<TopicRow>& rows, int line) {
  // The binary search relies on LayOut's rows being in line order.
  const auto it = std::lower_bound(rows.begin(), rows.end(), line,
                                   [](const TopicRow& row, int l) { return row.line < l; });
  if (it == rows.end()) return std::max(0, static_cast<int>(rows.size()) - 1);
  return static_cast<int>(it - rows.begin());
}

}  // namespace orvcat::view
