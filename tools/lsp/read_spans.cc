#include "lsp/read_spans.h"

#include <algorithm>

#include "scan/read_rules.h"

namespace orvcat::lsp {

ByteSpan ReadSpan(std::string_view bytes, int64_t start) {
  const auto size = static_cast<int64_t>(bytes.size());
  start = std::clamp<int64_t>(start, 0, size);
  const int64_t limit = std::min(size, start + kReadLength);
  int64_t at = start;
  while (at < limit) {
    const char c = bytes[static_cast<size_t>(at)];
    if (c == '\n' || (c == '\r' && at + 1 < size && bytes[static_cast<size_t>(at) + 1] == '\n')) {
      break;
    }
    ++at;
  }
  return {start, at};
}

ByteSpan NameSpan(std::string_view bytes, int64_t start) {
  constexpr int64_t kNameColumn = 3;
  const ByteSpan read = ReadSpan(bytes, start);
  const int64_t begin = std::min(read.end, read.begin + kNameColumn);
  int64_t end = begin;
  while (end < read.end && bytes[static_cast<size_t>(end)] != '|') ++end;
  return {begin, end};
}

Range RangeOf(const DocumentStore& store, const Document& document, ByteSpan span) {
  return {store.PositionAt(document, span.begin), store.PositionAt(document, span.end)};
}

int64_t OffsetOfPlace(const Document& document, int64_t line, int64_t column) {
  return OffsetOfLintPlace(document.lines, static_cast<int64_t>(document.bytes.size()), line,
                           column);
}

}  // namespace orvcat::lsp
