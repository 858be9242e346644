// What the server itself says of a document: the saved file and the catalog on the disk.
#pragma once

#include <cstdint>
#include <string>

namespace orvcat::lsp {

// The source of the server's own diagnostics; lint's are "orvcat-lint".
inline constexpr char kOwnSource[] = "orvcat-lsp";

// LSP's DiagnosticSeverity.
inline constexpr int kOwnError = 1;
inline constexpr int kOwnWarning = 2;
inline constexpr int kOwnInformation = 3;

struct OwnFinding {
  int64_t line;  // 1-based, counted by line feeds
  int severity;
  const char* code;  // "saved-differs", "saved-unread", "stale-catalog", "unsaveable-character"
  std::string message;
};

}  // namespace orvcat::lsp
