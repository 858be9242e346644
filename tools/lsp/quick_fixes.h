// The code-action answer: quick fixes for warnings whose fix is sure.
#pragma once

#include "lsp/buffer_engines.h"
#include "lsp/json_forms.h"

namespace orvcat::lsp {

// The textDocument/codeAction result for the lines of range: a quick fix for each warning
// there whose fix is sure, and none where the author must choose. A lower-case kind letter
// ("|m|") becomes upper case; a marker line behind blanks or tabs moves to column 1; a table
// row that orvcat would file as an item gets a blank after its first '|'.
Json QuickFixes(BufferEngines& engines, const Document& document, Range range);

}  // namespace orvcat::lsp
