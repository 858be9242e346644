#include "lsp/read_spans.h"

#include <algorithm>

#include "scan/memory_text.h"
#include "scan/read_rules.h"
#include "scan/read_walk.h"

namespace orvcat::lsp {

ByteSpan ReadSpan(std::string_view bytes, int64_t start) {
  start = std::clamp<int64_t>(start, 0, static_cast<int64_t>(bytes.size()));
  // The whole buffer is known, and a 0x1A in it is one of its characters, as the editor
  // shows it. The read's characters stand for the buffer's bytes one to one up to the line
  // end, whose CR LF it gives as one LF.
  MemoryText text(bytes.data(), bytes.size());
  ReadWalk read(text, start, kReadBytesMax, WalkEnd::kAtBytes);
  if (!read.Next()) return {start, start};
  int length = read.length();
  if (length > 0 && read.text()[length - 1] == '\n') --length;
  return {start, start + length};
}

ByteSpan NameSpan(std::string_view bytes, int64_t start) {
  const ByteSpan read = ReadSpan(bytes, start);
  const int64_t begin = std::min(read.end, read.begin + kNameStart);
  int64_t end = begin;
  while (end < read.end && bytes[static_cast<size_t>(end)] != kMarkerBar) ++end;
  return {begin, end};
}

Range RangeOf(const Document& document, ByteSpan span) {
  return {document.PositionAt(span.begin), document.PositionAt(span.end)};
}

int64_t OffsetOfPlace(const Document& document, int64_t line, int64_t column) {
  return document.positions.OffsetOfLintPlace(document.bytes, line, column);
}

}  // namespace orvcat::lsp
