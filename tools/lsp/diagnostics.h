// Lint findings as the language server's diagnostics.
#pragma once

#include "lsp/document_store.h"
#include "lsp/json_forms.h"

namespace orvcat::lsp {

inline constexpr char kDiagnosticSource[] = "orvcat-lint";

// The range a finding is about, from the place orvcat-lint reports: the read of the marker
// line, up to the end of the name for findings about a name; the buffer's start for a
// finding about the whole text.
Range FindingRange(const Document& document, const LintFinding& finding);

// The Diagnostic of one error or warning, without its notes.
Json DiagnosticOf(const Document& document, const LintFinding& finding);

// Writes into body the textDocument/publishDiagnostics notification for document: one
// Diagnostic for each error and warning of its findings, in their order, each note of one as
// its relatedInformation, as long as the body stays within bytes_max; then, when any are left
// out, one more that counts them. Each is written as it is made. False when not even that
// fits, and body then holds nothing to send.
bool WritePublishDiagnostics(const Document& document, int64_t bytes_max, std::string& body);

// The notification that clears the diagnostics of uri.
Json ClearDiagnostics(const std::string& uri);

}  // namespace orvcat::lsp
