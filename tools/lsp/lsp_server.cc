#include "lsp/lsp_server.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "lsp/completion.h"
#include "lsp/diagnostics.h"
#include "lsp/disk_catalog.h"
#include "lsp/folding_ranges.h"
#include "lsp/hover.h"
#include "lsp/outline.h"
#include "lsp/own_diagnostics.h"
#include "lsp/quick_fixes.h"
#include "lsp/read_spans.h"
#include "lsp/saved_compare.h"
#include "lsp/saved_file.h"
#include "lsp/saved_sync.h"

namespace orvcat::lsp {
namespace {

constexpr int kSyncIncremental = 2;  // TextDocumentSyncKind.Incremental
constexpr int kLogError = 1;         // MessageType.Error
constexpr int kLogInfo = 3;          // MessageType.Info
constexpr char kLineEndsCommand[] = "orvcat.setLineEnds";

Json ErrorMessage(const Json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json LogMessage(const std::string& message) {
  return {{"jsonrpc", "2.0"},
          {"method", "window/logMessage"},
          {"params", {{"type", kLogError}, {"message", message}}}};
}

// The depth of the most nested array or object in text, which need not be valid JSON: the
// parser keeps its own stack, but the values it builds are freed and copied by recursion.
int NestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

bool IsValidId(const Json& id) {
  return id.is_string() || id.is_number_integer() || id.is_number_unsigned();
}

// "utf-8" when the client offers it among general.positionEncodings, else "utf-16", which
// every client speaks.
PositionEncoding NegotiateUnits(const Json& params) {
  const Json* capabilities = Member(params, "capabilities");
  const Json* general = capabilities == nullptr ? nullptr : Member(*capabilities, "general");
  const Json* offered = general == nullptr ? nullptr : Member(*general, "positionEncodings");
  if (offered != nullptr && offered->is_array()) {
    for (const Json& name : *offered) {
      if (name.is_string() && name.get_ref<const std::string&>() == "utf-8") {
        return PositionEncoding::kUtf8;
      }
    }
  }
  return PositionEncoding::kUtf16;
}

Json Capabilities(PositionEncoding units) {
  return {
      {"positionEncoding", units == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync",
       {{"openClose", true}, {"change", kSyncIncremental}, {"save", {{"includeText", false}}}}},
      {"documentSymbolProvider", true},
      {"hoverProvider", true},
      {"codeActionProvider", {{"codeActionKinds", Json::array({"quickfix"})}}},
      {"foldingRangeProvider", true},
      {"completionProvider", {{"triggerCharacters", Json::array({"|"})}}},
      {"executeCommandProvider", {{"commands", Json::array({kBuildCommand, kLineEndsCommand})}}}};
}

bool ReadVersion(const Json& params, int64_t* version) {
  const Json* document = Member(params, "textDocument");
  const Json* value = document == nullptr ? nullptr : Member(*document, "version");
  if (value == nullptr || !value->is_number_integer()) return false;
  *version = value->get<int64_t>();
  return true;
}

// The changes of a didChange, all checked before any is applied, so a malformed one leaves
// the buffer as it was.
bool ReadChanges(const Json& params, std::vector<TextChange>* changes) {
  const Json* list = Member(params, "contentChanges");
  if (list == nullptr || !list->is_array()) return false;
  for (const Json& change : *list) {
    const std::string* text = StringMember(change, "text");
    if (text == nullptr) return false;
    TextChange read{std::nullopt, *text};
    if (const Json* range = Member(change, "range"); range != nullptr) {
      Range r;
      if (!ReadRange(*range, &r)) return false;
      read.range = r;
    }
    changes->push_back(read);
  }
  return true;
}

}  // namespace

void LspServer::Refuse(std::string_view problem, std::vector<std::string>& out) {
  out.push_back(Serialize(ErrorMessage(nullptr, kInvalidRequest, std::string(problem))));
}

void LspServer::Handle(std::string_view body, std::vector<std::string>& out) {
  if (NestingDepth(body) > kJsonDepthMax) {
    out.push_back(Serialize(ErrorMessage(nullptr, kInvalidRequest, "message nested too deeply")));
    return;
  }
  const Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    out.push_back(Serialize(ErrorMessage(nullptr, kParseError, "the message is no valid JSON")));
    return;
  }
  const Json* id = Member(message, "id");
  if (id != nullptr && !IsValidId(*id)) id = nullptr;
  const std::string* method = StringMember(message, "method");
  const std::string* jsonrpc = StringMember(message, "jsonrpc");
  if (method == nullptr && id != nullptr &&
      (Member(message, "result") != nullptr || Member(message, "error") != nullptr)) {
    return;  // the answer to a request of ours; the server sends none
  }
  if (!message.is_object() || jsonrpc == nullptr || *jsonrpc != "2.0" || method == nullptr ||
      (Member(message, "id") != nullptr && id == nullptr)) {
    out.push_back(Serialize(ErrorMessage(id != nullptr ? *id : Json(nullptr), kInvalidRequest,
                                         "not a JSON-RPC 2.0 request or notification")));
    return;
  }
  static const Json kNoParams = Json::object();
  // A method without parameters may come with "params": null (eglot sends it so).
  const Json* params = Member(message, "params");
  if (params != nullptr && params->is_null()) params = nullptr;
  Dispatch({*method, params != nullptr ? *params : kNoParams, id}, out);
}

void LspServer::Dispatch(const Call& call, std::vector<std::string>& out) {
  if (call.id == nullptr) {
    try {
      Notify(call, out);
    } catch (const std::exception& e) {
      out.push_back(Serialize(LogMessage(call.method + " failed: " + e.what())));
    }
    return;
  }
  Reply reply;
  try {
    reply = Answer(call, out);
  } catch (const std::exception& e) {
    reply = {nullptr, kInternalError, std::string("the request failed: ") + e.what()};
  }
  if (reply.code != 0) {
    out.push_back(Serialize(ErrorMessage(*call.id, reply.code, reply.message)));
  } else {
    out.push_back(Serialize({{"jsonrpc", "2.0"}, {"id", *call.id}, {"result", reply.result}}));
  }
}

LspServer::Reply LspServer::Answer(const Call& call, std::vector<std::string>& out) {
  if (!call.params.is_object()) return {nullptr, kInvalidParams, "params must be an object"};
  if (call.method == "initialize") {
    if (initialized_) return {nullptr, kInvalidRequest, "the server is already initialized"};
    return Initialize(call.params);
  }
  if (!initialized_) return {nullptr, kServerNotInitialized, "the server is not initialized"};
  if (shutdown_) return {nullptr, kInvalidRequest, "the server is shutting down"};
  if (call.method == "shutdown") {
    shutdown_ = true;
    return {};
  }
  if (call.method == "textDocument/documentSymbol" || call.method == "textDocument/hover" ||
      call.method == "textDocument/codeAction" || call.method == "textDocument/foldingRange" ||
      call.method == "textDocument/completion") {
    return DocumentRequest(call);
  }
  if (call.method == "workspace/executeCommand") return ExecuteCommand(call.params, out);
  return {nullptr, kMethodNotFound, "no such method: " + call.method};
}

LspServer::Reply LspServer::Initialize(const Json& params) {
  BufferEncoding buffer = BufferEncoding::kUtf8;
  if (const Json* options = Member(params, "initializationOptions");
      options != nullptr && !options->is_null()) {
    const Json* encoding = Member(*options, "encoding");
    if (encoding != nullptr) {
      if (!encoding->is_string() ||
          !ParseBufferEncoding(encoding->get_ref<const std::string&>(), &buffer)) {
        return {nullptr, kInvalidParams,
                "initializationOptions.encoding must be \"utf-8\", \"latin1\" or \"cp437\""};
      }
    }
    const Json* line_ends = Member(*options, "lineEnds");
    LineEnds ends = LineEnds::kAsBuffer;
    if (line_ends != nullptr) {
      if (!line_ends->is_string() ||
          !ParseLineEnds(line_ends->get_ref<const std::string&>(), &ends)) {
        return {nullptr, kInvalidParams,
                "initializationOptions.lineEnds must be \"asBuffer\", \"crlf\" or \"lf\""};
      }
    }
    store_.SetLineEnds(ends);
  }
  const PositionEncoding units = NegotiateUnits(params);
  store_.SetEncodings(buffer, units);
  initialized_ = true;
  Json result = {{"capabilities", Capabilities(units)},
                 {"serverInfo", {{"name", "orvcat-lint"}, {"version", version_}}}};
  return {std::move(result), 0, ""};
}

LspServer::Reply LspServer::DocumentRequest(const Call& call) {
  const std::string* uri = DocumentUri(call.params);
  if (uri == nullptr) return {nullptr, kInvalidParams, "params.textDocument.uri is missing"};
  Document* document = store_.Find(*uri);
  if (document == nullptr) return {nullptr, kInvalidParams, "the document is not open: " + *uri};
  if (call.method == "textDocument/documentSymbol") {
    return {DocumentSymbols(store_, *document), 0, ""};
  }
  if (call.method == "textDocument/foldingRange") {
    return {FoldingRanges(store_, *document), 0, ""};
  }
  if (call.method == "textDocument/hover" || call.method == "textDocument/completion") {
    Position position;
    const Json* at = Member(call.params, "position");
    if (at == nullptr || !ReadPosition(*at, &position)) {
      return {nullptr, kInvalidParams, "params.position is no Position"};
    }
    if (call.method == "textDocument/completion") {
      return {CompletionAt(store_, *document, position), 0, ""};
    }
  }
  if (call.method == "textDocument/hover") {
    Position position;
    const Json* at = Member(call.params, "position");
    if (at == nullptr || !ReadPosition(*at, &position)) {
      return {nullptr, kInvalidParams, "params.position is no Position"};
    }
    return {HoverAt(store_, *document, position), 0, ""};
  }
  Range range;
  const Json* at = Member(call.params, "range");
  if (at == nullptr || !ReadRange(*at, &range)) {
    return {nullptr, kInvalidParams, "params.range is no Range"};
  }
  Json actions = QuickFixes(store_, *document, range);
  AppendBuildAction(*document, range, actions);
  return {std::move(actions), 0, ""};
}

void LspServer::AppendBuildAction(const Document& document, Range range, Json& actions) const {
  for (const OwnFinding& finding : document.catalogFindings) {
    const int64_t line = store_.PositionAt(document, OffsetOfPlace(document, finding.line, 1)).line;
    if (line < range.start.line || line > range.end.line) continue;
    const std::optional<std::string> path = PathOfUri(document.uri);
    const std::string name = path ? CatalogPathBeside(*path) : "the catalog";
    const std::string title = "Build " + name.substr(name.rfind('/') + 1) + " from the saved text";
    actions.push_back({{"title", title},
                       {"kind", "quickfix"},
                       {"command",
                        {{"title", title},
                         {"command", kBuildCommand},
                         {"arguments", Json::array({document.uri})}}}});
    return;
  }
}

LspServer::Reply LspServer::ExecuteCommand(const Json& params, std::vector<std::string>& out) {
  const std::string* command = StringMember(params, "command");
  const Json* arguments = Member(params, "arguments");
  if (command == nullptr) return {nullptr, kInvalidParams, "params.command is missing"};
  const Json* first = arguments != nullptr && arguments->is_array() && !arguments->empty()
                          ? &(*arguments)[0]
                          : nullptr;
  const std::string* uri = nullptr;
  if (first != nullptr && first->is_string()) uri = &first->get_ref<const std::string&>();
  if (first != nullptr && first->is_object()) uri = StringMember(*first, "uri");
  if (uri == nullptr)
    return {nullptr, kInvalidParams, "the command's first argument names no document"};
  Document* document = store_.Find(*uri);
  if (document == nullptr) return {nullptr, kInvalidParams, "the document is not open: " + *uri};
  if (*command == kLineEndsCommand) {
    const std::string* name = first->is_object() ? StringMember(*first, "lineEnds") : nullptr;
    LineEnds ends;
    if (name == nullptr || !ParseLineEnds(*name, &ends)) {
      return {nullptr, kInvalidParams, "lineEnds must be \"asBuffer\", \"crlf\" or \"lf\""};
    }
    document->lineEnds = ends;
    store_.Replace(*document, WithLineEnds(document->bytes, ends));
    out.push_back(Serialize(PublishDiagnostics(store_, *document)));
    return {nullptr, 0, ""};
  }
  if (*command != kBuildCommand) return {nullptr, kInvalidParams, "no such command: " + *command};
  return {BuildCatalog(*document, out), 0, ""};
}

Json LspServer::BuildCatalog(Document& document, std::vector<std::string>& out) {
  const SavedFile saved = ReadSavedFile(document.uri, kDocumentBytesMax);
  CatalogBuild build{false, ""};
  if (saved.status == SavedStatus::kNoPath) {
    build.message = "the text is no local file, so there is no catalog to build";
  } else if (saved.status != SavedStatus::kRead) {
    build.message = "nothing built: " + SavedProblem(saved);
  } else if (CompareSaved(document.bytes, saved.bytes, store_.buffer()).kind !=
             SavedComparison::Kind::kSame) {
    // orvcat builds from the file; a catalog of other bytes than the buffer shows would be
    // a surprise.
    build.message = "the buffer holds changes that are not saved: save it, then build";
  } else {
    build = BuildDiskCatalog(saved.path);
  }
  if (saved.status == SavedStatus::kRead) {
    document.catalogFindings = CheckDiskCatalog(saved.path);
    out.push_back(Serialize(PublishDiagnostics(store_, document)));
  }
  out.push_back(Serialize(
      {{"jsonrpc", "2.0"},
       {"method", "window/showMessage"},
       {"params", {{"type", build.built ? kLogInfo : kLogError}, {"message", build.message}}}}));
  return {{"built", build.built}, {"message", build.message}};
}

void LspServer::SyncFiles(Document& document) {
  SyncWithSaved(store_, document);
  const std::optional<std::string> path = PathOfUri(document.uri);
  document.catalogFindings.clear();
  if (path) document.catalogFindings = CheckDiskCatalog(*path);
}

void LspServer::Notify(const Call& call, std::vector<std::string>& out) {
  if (call.method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialize and after shutdown, notifications are dropped.
  if (!initialized_ || shutdown_) return;
  bool understood = true;
  if (call.method == "textDocument/didOpen") {
    understood = DidOpen(call.params, out);
  } else if (call.method == "textDocument/didChange") {
    understood = DidChange(call.params, out);
  } else if (call.method == "textDocument/didClose") {
    understood = DidClose(call.params, out);
  } else if (call.method == "textDocument/didSave") {
    understood = DidSave(call.params, out);
  }
  // Any other notification ($/cancelRequest, initialized, $/setTrace and those of later
  // versions) needs nothing done: every request is answered before the next is read.
  if (!understood) {
    out.push_back(Serialize(LogMessage(call.method + " ignored: its params are malformed")));
  }
}

bool LspServer::DidOpen(const Json& params, std::vector<std::string>& out) {
  const Json* document = Member(params, "textDocument");
  const std::string* uri = DocumentUri(params);
  const std::string* text = document == nullptr ? nullptr : StringMember(*document, "text");
  int64_t version = 0;
  if (uri == nullptr || text == nullptr || !ReadVersion(params, &version)) return false;
  Document& opened = store_.Open(*uri, version, *text);
  SyncFiles(opened);
  out.push_back(Serialize(PublishDiagnostics(store_, opened)));
  return true;
}

bool LspServer::DidChange(const Json& params, std::vector<std::string>& out) {
  const std::string* uri = DocumentUri(params);
  int64_t version = 0;
  std::vector<TextChange> changes;
  if (uri == nullptr || !ReadVersion(params, &version) || !ReadChanges(params, &changes)) {
    return false;
  }
  Document* document = store_.Find(*uri);
  if (document == nullptr) {
    out.push_back(Serialize(LogMessage("didChange ignored: the document is not open: " + *uri)));
    return true;
  }
  for (const TextChange& change : changes) {
    if (!store_.Apply(*document, change)) {
      out.push_back(Serialize(LogMessage("didChange refused: the buffer would pass 64 MiB")));
      break;
    }
  }
  document->version = version;
  store_.Recheck(*document);
  out.push_back(Serialize(PublishDiagnostics(store_, *document)));
  return true;
}

bool LspServer::DidSave(const Json& params, std::vector<std::string>& out) {
  const std::string* uri = DocumentUri(params);
  if (uri == nullptr) return false;
  // The saved file is what orvcat reads: the buffer is compared with it again, and so is
  // the catalog beside it.
  if (Document* document = store_.Find(*uri); document != nullptr) {
    SyncFiles(*document);
    out.push_back(Serialize(PublishDiagnostics(store_, *document)));
  }
  return true;
}

bool LspServer::DidClose(const Json& params, std::vector<std::string>& out) {
  const std::string* uri = DocumentUri(params);
  if (uri == nullptr) return false;
  if (store_.Close(*uri)) out.push_back(Serialize(ClearDiagnostics(*uri)));
  return true;
}

}  // namespace orvcat::lsp
