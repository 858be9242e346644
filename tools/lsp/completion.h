// textDocument/completion: the six kind letters after a '|' in the first column.
#pragma once

#include "lsp/document_store.h"
#include "lsp/json_forms.h"

namespace orvcat::lsp {

// The completion items at position: after a '|' that begins a line, one for each kind
// letter, inserting the letter and its closing '|', with the room its limit leaves as detail
// ("T + A 5 of 6", "group WELCOME 3 of 89", "N 12 of 99"); an empty list anywhere else.
Json CompletionAt(const Document& document, Position position);

}  // namespace orvcat::lsp
