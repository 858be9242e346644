// The params of the requests and notifications the server takes, decoded into typed structs.
#pragma once

// Each Decode returns null when the params fit, else the problem to answer.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lsp/buffer_encoding.h"
#include "lsp/document_store.h"
#include "lsp/json_forms.h"
#include "lsp/line_ends.h"
#include "lsp/text_positions.h"

namespace orvcat::lsp {

// The strings of a decoded struct point into the message, which outlives its handling.

struct InitializeParams {
  BufferEncoding buffer = BufferEncoding::kUtf8;  // initializationOptions.encoding
  PositionEncoding units = PositionEncoding::kUtf16;
  LineEnds lineEnds = LineEnds::kAsBuffer;  // initializationOptions.lineEnds
  bool loneCrEndsLine = true;  // initializationOptions.loneCr: "lineEnd" or "character"
  // initializationOptions.replaceCatalog: the build replaces an existing catalog unasked.
  bool replaceCatalog = false;
};
const char* Decode(const Json& params, InitializeParams* decoded);

// A request or notification without params of its own (shutdown, documentSymbol).
struct NoParams {};
const char* Decode(const Json& params, NoParams* decoded);

// params.textDocument.uri, which every document request and notification names.
struct DocumentParams {
  std::string_view uri;
};
const char* Decode(const Json& params, DocumentParams* decoded);

struct DidOpenParams {
  std::string_view uri;
  int64_t version = 0;
  std::string_view text;
};
const char* Decode(const Json& params, DidOpenParams* decoded);

// textDocument/didSave: the document, and the text saved when the client sends it (eglot
// always does).
struct DidSaveParams {
  std::string_view uri;
  std::optional<std::string_view> text;
};
const char* Decode(const Json& params, DidSaveParams* decoded);

struct DidChangeParams {
  std::string_view uri;
  int64_t version = 0;
  std::vector<TextChange> changes;  // all checked, so a malformed one applies none
};
const char* Decode(const Json& params, DidChangeParams* decoded);

struct HoverParams {
  Position position{};
};
const char* Decode(const Json& params, HoverParams* decoded);

struct CodeActionParams {
  Range range{};
};
const char* Decode(const Json& params, CodeActionParams* decoded);

// workspace/executeCommand: the command and the document its first argument names, as a URI
// or as {"uri", "lineEnds"}.
struct ExecuteCommandParams {
  std::string_view command;
  std::string_view uri;
  std::string_view lineEnds;  // "" when not given
};
const char* Decode(const Json& params, ExecuteCommandParams* decoded);

}  // namespace orvcat::lsp
