// Lint findings as the language server's diagnostics.
#pragma once

#include "lsp/document_store.h"
#include "lsp/json_forms.h"

namespace orvcat::lsp {

inline constexpr char kDiagnosticSource[] = "orvcat-lint";

// The range a finding is about, from the place orvcat-lint reports: the read of the marker
// line, up to the end of the name for findings about a name; the buffer's start for a
// finding about the whole text.
Range FindingRange(const DocumentStore& store, const Document& document,
                   const LintFinding& finding);

// The Diagnostic of one error or warning, without its notes.
Json DiagnosticOf(const DocumentStore& store, const Document& document, const LintFinding& finding);

// The textDocument/publishDiagnostics notification for document: one Diagnostic for each
// error and warning of its findings, in their order, each note of one as its
// relatedInformation.
Json PublishDiagnostics(const DocumentStore& store, const Document& document);

// The notification that clears the diagnostics of uri.
Json ClearDiagnostics(const std::string& uri);

}  // namespace orvcat::lsp
