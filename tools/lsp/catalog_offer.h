// When the server offers to build a text's catalog, and the catalog findings it shows.
#pragma once

#include <vector>

#include "lsp/document_store.h"

namespace orvcat::lsp {

// Keeps one stale-catalog finding a line, where the first of that line stood: the same text
// (a T record is checked in the menu and again in the T list) said once, others joined with
// "; " in their order. Other findings stay as they are.
void OneAtEachLine(std::vector<OwnFinding>& findings);

// Whether building document's catalog is offered: its saved text is a regular file whose
// catalog orvcat can name, its buffer has marker lines, and no catalog stands beside it yet or
// a stale one does. A buffer not saved yet is not offered it: the build reads the file.
bool BuildOffered(const Document& document);

}  // namespace orvcat::lsp
