// Runs lint over a buffer for the language server and keeps its findings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lint/finding.h"
#include "lint/lint_run.h"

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

// What orvcat-lint says of a text, in its order, up to a count of errors and warnings, so that
// what is kept stays within a fixed size whatever the text holds.
struct TextCheck {
  // The first errors and warnings, each with the notes that follow it.
  std::vector<LintFinding> findings;
  // The errors and warnings after those; the first of them, when there is one, in beyond.
  int64_t beyondCount = 0;
  std::optional<LintFinding> beyond;
  // The first error, where orvcat stops, also when it is not among findings.
  std::optional<LintFinding> stop;
  std::vector<FiledLine> filed;  // bounded by the lists' capacities
};

// Lints bytes exactly as orvcat-lint lints a regular file that holds them, in storage,
// keeping the first kept_max errors and warnings.
TextCheck CheckText(std::string_view bytes, lint::LintStorage& storage, int64_t kept_max);

// The findings of bytes, linted in storage, on orvcat's lines first to last (1-based, counted
// by line feeds), in text order, at most count_max of them.
std::vector<LintFinding> FindingsOnLines(std::string_view bytes, lint::LintStorage& storage,
                                         int64_t first, int64_t last, size_t count_max);

// The --json name of a finding kind ("cut-name", "passed-over", ...).
const char* KindName(lint::FindingKind kind);

}  // namespace orvcat::lsp
