// textDocument/foldingRange: a fold for each group and each topic.
#pragma once

#include "lsp/document_store.h"
#include "lsp/json_forms.h"

namespace orvcat::lsp {

// The folding ranges of document: each group (a T marker line to the line before the next T
// marker line or the end), and each topic of a catalogued marker line, from its marker line
// to the line before the next; kind "region". A topic of one line gives no fold.
Json FoldingRanges(const Document& document);

}  // namespace orvcat::lsp
