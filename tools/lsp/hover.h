// The hover answer: what the catalog holds for a line.
#pragma once

#include "lsp/buffer_engines.h"
#include "lsp/json_forms.h"

namespace orvcat::lsp {

// The textDocument/hover result for the line at position: what the catalog holds for each
// marker line read there (kind, stored name, offset and its place in its list), or why the
// line is not catalogued (passed over, before the first T item, after a 0x1A byte, after
// orvcat's stop); null for a line that is no marker line and does not look like one.
Json HoverAt(BufferEngines& engines, Document& document, Position position);

// "1st", "2nd", "3rd", "4th", "11th", "21st".
std::string Ordinal(size_t n);

}  // namespace orvcat::lsp
