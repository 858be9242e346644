// The outline answer: the catalog orvcat builds, as document symbols.
#pragma once

#include "lsp/buffer_engines.h"
#include "lsp/json_forms.h"

namespace orvcat::lsp {

// The textDocument/documentSymbol result for document: the catalog orvcat builds from it, as
// three symbols: the main menu (each T item with its M items, in the catalog's order), the N
// list (by name) and the C/S/A list (in text order). Each item is named by its stored name,
// its detail its kind and offset, its range its marker line. A text that breaks a limit
// shows what is filed up to the stop.
Json DocumentSymbols(BufferEngines& engines, Document& document);

}  // namespace orvcat::lsp
