// Runs lint over a buffer for the language server and keeps its findings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lint/finding.h"

namespace orvcat::lsp {

// One finding of orvcat-lint, as its --json form gives it.
struct LintFinding {
  int64_t line;    // 1-based, counted by line feeds; 0 for the text as a whole
  int64_t column;  // 1-based byte column
  lint::Severity severity;
  lint::FindingKind kind;
  std::string message;
  bool tableRow;  // surely a table row, which a blank after its first '|' keeps from the catalog
};

// A marker line that orvcat files, up to its first stop.
struct FiledLine {
  char kind;
  std::string name;  // the stored name
  int64_t position;  // the offset its record stores
  int64_t line;
  int64_t column;
};

// What orvcat-lint says of a text, in its order.
struct TextCheck {
  std::vector<LintFinding> findings;
  std::vector<FiledLine> filed;
};

// Lints bytes exactly as orvcat-lint lints a regular file that holds them. Not reentrant:
// the engine's storage is shared.
TextCheck CheckText(std::string_view bytes);

// The --json name of a finding kind ("cut-name", "passed-over", ...).
const char* KindName(lint::FindingKind kind);

}  // namespace orvcat::lsp
