#include "lsp/read_spans.h"

#include <algorithm>

#include "scan/read_rules.h"
#include "scan/text_mode_read.h"

namespace orvcat::lsp {

ByteSpan ReadSpan(std::string_view bytes, int64_t start) {
  start = std::clamp<int64_t>(start, 0, static_cast<int64_t>(bytes.size()));
  const auto at = static_cast<size_t>(start);
  char text[kReadBytesMax];
  TextModeRead read{};
  // The whole buffer is known, so the read is always whole. Its characters stand for the
  // buffer's bytes one to one up to the line end, whose CR LF it gives as one LF.
  TakeTextModeRead(bytes.data() + at, bytes.size() - at, true, text, &read);
  int length = read.length;
  if (length > 0 && text[length - 1] == '\n') --length;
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
