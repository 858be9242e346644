// The filed marker lines of a buffer as the language server looks them up.
#pragma once

#include <cstdint>
#include <string>

#include "lsp/buffer_encoding.h"
#include "lsp/lint_bridge.h"

namespace orvcat::lsp {

// The filed marker line whose record stores position, or null (the T record of a text
// without T items has none).
const FiledLine* FiledAtPosition(const TextCheck& check, int64_t position);

// The first error of check, where orvcat stops, or null when orvcat completes.
const LintFinding* StopFinding(const TextCheck& check);

// A stored name as the client shows it; an empty or all-blank name in double quotes, so that
// it is never shown as nothing.
std::string ShownName(const char* name, BufferEncoding encoding);

}  // namespace orvcat::lsp
