// Where reads and marker names lie in a buffer's bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "lsp/document_store.h"

namespace orvcat::lsp {

// Bytes [begin, end) of a buffer.
struct ByteSpan {
  int64_t begin;
  int64_t end;
};

// The read of orvcat's text-mode stream that begins at start: at most 80 characters, up to
// the line end (LF or CR LF), which it does not include.
ByteSpan ReadSpan(std::string_view bytes, int64_t start);

// The name of the marker line whose read begins at start: from its 4th character to a '|' or
// the end of the read; empty when the read has no 4th character.
ByteSpan NameSpan(std::string_view bytes, int64_t start);

// The client's range of a span of document.
Range RangeOf(const Document& document, ByteSpan span);

// The byte offset of a place orvcat-lint reports (1-based line and byte column).
int64_t OffsetOfPlace(const Document& document, int64_t line, int64_t column);

}  // namespace orvcat::lsp
