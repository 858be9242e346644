// The server's own findings as LSP Diagnostics.
#pragma once

#include "lsp/document_store.h"
#include "lsp/json_forms.h"

namespace orvcat::lsp {

// The Diagnostics of document's own findings: what the saved file and the catalog on the
// disk say, each over its line's read; source kOwnSource.
Json OwnDiagnostics(const Document& document);

// The command the server runs for "Build the catalog" and offers on a stale catalog.
inline constexpr char kBuildCommand[] = "orvcat.buildCatalog";

}  // namespace orvcat::lsp
