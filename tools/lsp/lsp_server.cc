/*
 * Turns the JSON-RPC messages of an editor into calls on its open documents and sends back
 * answers, diagnostics and messages. Handle guards HandleMessage, which parses a body and passes
 * it to Request, Notify or TakeAnswer; the first two look the method up in tables that the
 * constructor fills. Handlers share the document store, the engines and the state flags:
 * initialize must come first, and after shutdown only exit has an effect. When a document's text
 * or saved file may have changed, its findings are brought up to date before PublishDiagnostics
 * sends them. A catalog build may span two messages, a question to the user and the answer to it.
 */
#include "lsp/lsp_server.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "lsp/catalog_offer.h"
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
#include "lsp/saved_takeover.h"

namespace orvcat::lsp {
namespace {

constexpr int kSyncIncremental = 2;  // TextDocumentSyncKind.Incremental
constexpr int kLogError = 1;         // MessageType.Error
// The room of a diagnostics body kept from one to the next.
constexpr size_t kBodyKeptMax = size_t{1} << 20;
constexpr int kLogInfo = 3;       // MessageType.Info
constexpr int kQuestionType = 2;  // MessageType.Warning
constexpr char kLineEndsCommand[] = "orvcat.setLineEnds";

// A null id stands where the id of the refused message could not be read or was of no valid kind.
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
  // Brackets inside strings do not count, and a backslash skips the byte after it, so an escaped
  // quote does not end the string. For {"a":[1,"]"]} the depth goes 1, 2, stays 2 over the quoted
  // bracket and falls back to 0, so 2 is returned.
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Fractions, booleans, null, arrays and objects are refused: 7 and "7" are ids, 1.5 is not.
bool IsValidId(const Json& id) {
  return id.is_string() || id.is_number_integer() || id.is_number_unsigned();
}

// What is announced here must match the handlers registered in the constructor and the commands
// that ExecuteCommand compares with. The units are the ones Initialize also gives to the store, so
// both sides count columns alike.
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

}  // namespace

// Wraps a typed handler as one that takes raw JSON, so that the table can hold handlers of
// different parameter types. Decode gives null on success and otherwise the text of the problem,
// which becomes the answer.
template <typename Params>
void LspServer::OnRequest(const char* method, Reply (LspServer::*handle)(const Params&)) {
  // The stored function holds this server's address, so the server must stay where it was
  // constructed for as long as the table is used.
  requests_.emplace(method, [this, handle](const Json& params) -> Reply {
    Params decoded;
    if (const char* problem = Decode(params, &decoded)) return {nullptr, kInvalidParams, problem};
    return (this->*handle)(decoded);
  });
}

// As OnRequest, for requests about one open document. The params are decoded twice: first for the
// URI alone, then for the handler's own type. A document that is not open is therefore reported
// before a problem that only the second decoding finds.
template <typename Params>
void LspServer::OnDocumentRequest(const char* method,
                                  Reply (LspServer::*handle)(Document&, const Params&)) {
  requests_.emplace(method, [this, handle](const Json& params) -> Reply {
    DocumentParams named;
    if (const char* problem = Decode(params, &named)) return {nullptr, kInvalidParams, problem};
    Document* document = store_.Find(named.uri);
    if (document == nullptr) {
      return {nullptr, kInvalidParams, "the document is not open: " + std::string(named.uri)};
    }
    Params decoded;
    if (const char* problem = Decode(params, &decoded)) return {nullptr, kInvalidParams, problem};
    return (this->*handle)(*document, decoded);
  });
}

// A notification has no answer to carry an error, so malformed params are told by returning false,
// which Notify turns into a log message.
template <typename Params>
void LspServer::OnNotification(const char* method, void (LspServer::*handle)(const Params&)) {
  notifications_.emplace(method, [this, handle](const Json& params) {
    Params decoded;
    if (Decode(params, &decoded) != nullptr) return false;
    (this->*handle)(decoded);
    return true;
  });
}

LspServer::LspServer(std::string version, MessageOut& out, const ServerLimits& limits)
    : version_(std::move(version)),
      out_(out),
      limits_(limits),
      store_(limits),
      engines_(limits.diagnostics) {
  // Completion takes HoverParams because a position is all it needs. The exit notification is not
  // registered: Notify handles it before it looks at the table.
  OnRequest("initialize", &LspServer::Initialize);
  OnRequest("shutdown", &LspServer::Shutdown);
  OnDocumentRequest("textDocument/documentSymbol", &LspServer::Symbols);
  OnDocumentRequest("textDocument/hover", &LspServer::Hover);
  OnDocumentRequest("textDocument/codeAction", &LspServer::CodeAction);
  OnDocumentRequest("textDocument/foldingRange", &LspServer::FoldingRange);
  OnDocumentRequest("textDocument/completion", &LspServer::Completion);
  OnRequest("workspace/executeCommand", &LspServer::ExecuteCommand);
  OnNotification("textDocument/didOpen", &LspServer::DidOpen);
  OnNotification("textDocument/didChange", &LspServer::DidChange);
  OnNotification("textDocument/didClose", &LspServer::DidClose);
  OnNotification("textDocument/didSave", &LspServer::DidSave);
}

void LspServer::Send(const Json& message) {
  SendBody(Serialize(message));
}

// Sends a finished body if it fits the limit, which is counted in bytes of the serialized text. A
// longer one is dropped and a log message with its size goes out instead.
void LspServer::SendBody(std::string_view body) {
  if (static_cast<int64_t>(body.size()) <= limits_.messageBytes) {
    out_.Send(body);
    return;
  }
  // Said without what it was about: a long method or URI is what made it long.
  const std::string said = Serialize(LogMessage(
      "a message of " + std::to_string(body.size()) + " bytes was not sent: longer than the " +
      std::to_string(limits_.messageBytes) + " bytes a message may hold"));
  // Sent directly and not through Send: with a limit too small even for this notice, going through
  // Send would come back here again and again.
  if (static_cast<int64_t>(said.size()) <= limits_.messageBytes) out_.Send(said);
}

void LspServer::Show(const std::string& message) {
  Send({{"jsonrpc", "2.0"},
        {"method", "window/showMessage"},
        {"params", {{"type", kLogError}, {"message", message}}}});
}

void LspServer::Refuse(std::string_view problem) {
  // As SayUnserved: when even the refusal finds no memory, nothing is sent.
  try {
    Send(ErrorMessage(nullptr, kInvalidRequest, std::string(problem)));
  } catch (const std::bad_alloc&) {
  }
}

// Tells whether the body could be parsed as JSON. Failures caught here still give true, since they
// concern one message and not the stream of them.
bool LspServer::Handle(std::string_view body) {
  // One guard over the parse, the dispatch and every answer: an allocation that fails
  // anywhere is answered, and the server goes on with every document as it was.
  try {
    return HandleMessage(body);
  } catch (const std::bad_alloc&) {
    SayUnserved(nullptr, "the server had no memory for a message of " +
                             std::to_string(body.size()) +
                             " bytes; nothing changed, and it goes on");
  } catch (const std::exception& e) {
    SayUnserved(nullptr, std::string("a message failed: ") + e.what() + "; the server goes on");
  }
  return true;
}

// With an id the failure is sent as the error answer to that request; without one it can only be
// shown to the user. Nothing derived from std::exception leaves this method, so it can be called
// from a catch block.
void LspServer::SayUnserved(const Json* id, const std::string& message) {
  // Short, so that it can still be sent when little is left; when even that fails, nothing is.
  try {
    if (id != nullptr) {
      SendBody(Serialize(ErrorMessage(*id, kInternalError, message)));
    } else {
      Show(message);
    }
  } catch (const std::exception&) {
  }
}

bool LspServer::HandleMessage(std::string_view body) {
  // Checked before the parse, because a deeply nested value would already exist afterwards and
  // freeing it recurses once for each level.
  if (NestingDepth(body) > kJsonDepthMax) {
    Send(ErrorMessage(nullptr, kInvalidRequest, "message nested too deeply"));
    return true;
  }
  // The last argument turns parse exceptions off: bad text gives a discarded value, which the next
  // test catches.
  const Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    Send(ErrorMessage(nullptr, kParseError, "the message is no valid JSON"));
    // The one place that gives false. A message that is valid JSON but no valid request is refused
    // and still gives true.
    return false;
  }
  const Json* id = Member(message, "id");
  // An id of a wrong kind is treated as absent here, but the test below looks at the member again
  // and refuses the message. Without that second look, a request with "id": 1.5 would be run as a
  // notification and its sender would get no answer.
  if (id != nullptr && !IsValidId(*id)) id = nullptr;
  const std::string* method = StringMember(message, "method");
  const std::string* jsonrpc = StringMember(message, "jsonrpc");
  // Answers must be sorted out before the check for a method, which they do not have and which
  // would refuse them.
  if (method == nullptr && id != nullptr &&
      (Member(message, "result") != nullptr || Member(message, "error") != nullptr)) {
    TakeAnswer(*id, message);  // the answer to a request of ours
    return true;
  }
  if (!message.is_object() || jsonrpc == nullptr || *jsonrpc != "2.0" || method == nullptr ||
      (Member(message, "id") != nullptr && id == nullptr)) {
    Send(ErrorMessage(id != nullptr ? *id : Json(nullptr), kInvalidRequest,
                      "not a JSON-RPC 2.0 request or notification"));
    return true;
  }
  const Json no_params = Json::object();
  // A method without parameters may come with "params": null (eglot sends it so).
  const Json* params = Member(message, "params");
  if (params != nullptr && params->is_null()) params = nullptr;
  if (id == nullptr) {
    Notify(*method, params != nullptr ? *params : no_params);
  } else {
    Request(*method, params != nullptr ? *params : no_params, *id);
  }
  return true;
}

// Gives one request its answer. A handler's exception is caught here rather than in Handle because
// the id is still known here, so the client learns which request failed.
void LspServer::Request(const std::string& method, const Json& params, const Json& id) {
  Reply reply;
  try {
    reply = Answer(method, params);
  } catch (const std::bad_alloc&) {
    reply = {};
    SayUnserved(&id,
                "the server had no memory for " + method + "; nothing changed, and it goes on");
    return;
  } catch (const std::exception& e) {
    reply = {nullptr, kInternalError, std::string("the request failed: ") + e.what()};
  }
  // A code of 0 marks success; any other code makes an error, and the result is then left out.
  std::string body = Serialize(
      reply.code == 0 ? Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(reply.result)}}
                      : ErrorMessage(id, reply.code, reply.message));
  // SendBody would drop a body that is too long and only log it, leaving the client waiting on
  // this id. So the answer is replaced by a short error that carries the id.
  if (static_cast<int64_t>(body.size()) > limits_.messageBytes) {
    body = Serialize(
        ErrorMessage(id, kInternalError,
                     "the answer of " + std::to_string(body.size()) + " bytes is longer than the " +
                         std::to_string(limits_.messageBytes) + " bytes a message may hold"));
  }
  SendBody(body);
}

// The state is checked before the method is looked up: an unknown method sent before initialize is
// told that the server is not initialized, not that the method is missing. Params left out of the
// message arrive as an empty object, so the first test refuses only values of another kind, such
// as arrays.
LspServer::Reply LspServer::Answer(const std::string& method, const Json& params) {
  if (!params.is_object()) return {nullptr, kInvalidParams, "params must be an object"};
  if (method == "initialize") {
    if (initialized_) return {nullptr, kInvalidRequest, "the server is already initialized"};
  } else {
    if (!initialized_) return {nullptr, kServerNotInitialized, "the server is not initialized"};
    if (shutdown_) return {nullptr, kInvalidRequest, "the server is shutting down"};
  }
  const auto handler = requests_.find(method);
  if (handler == requests_.end()) return {nullptr, kMethodNotFound, "no such method: " + method};
  return handler->second(params);
}

void LspServer::Notify(const std::string& method, const Json& params) {
  // Taken before the state checks, so that exit works even without initialize or after shutdown.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialize and after shutdown, notifications are dropped.
  if (!initialized_ || shutdown_) return;
  // Any other notification ($/cancelRequest, initialized, $/setTrace and those of later
  // versions) needs nothing done: every request is answered before the next is read.
  const auto handler = notifications_.find(method);
  if (handler == notifications_.end()) return;
  try {
    if (!handler->second(params)) Send(LogMessage(method + " ignored: its params are malformed"));
  } catch (const std::bad_alloc&) {
    // A document is kept only whole: one that could not be opened or changed and checked in
    // full is forgotten, never kept half-made.
    DocumentParams named;
    // The handler's decoded params are gone once it has thrown, so the URI is read again from the
    // raw ones.
    const bool named_one = Decode(params, &named) == nullptr;
    if (named_one && (method == "textDocument/didOpen" || method == "textDocument/didChange")) {
      // The document may hold some of the changes, or a new text with findings of the old one. It
      // is closed before the user is told, and whether it was open decides which message a failed
      // didChange gets.
      const bool was_open = store_.Close(named.uri);
      SayUnserved(nullptr, method == "textDocument/didOpen"
                               ? "didOpen refused: no memory to hold " + std::string(named.uri) +
                                     "; nothing is stored"
                           : was_open ? "didChange refused: no memory to apply it; " +
                                            std::string(named.uri) +
                                            " is closed in the server: open it again"
                                      : "didChange refused: no memory to apply it");
    } else {
      SayUnserved(nullptr, method + " refused: the server had no memory for it; it goes on");
    }
  } catch (const std::exception& e) {
    Send(LogMessage(method + " failed: " + e.what()));
  }
}

// Runs only after the params have been decoded, so an initialize with bad params leaves the server
// uninitialized and the client can try again. The store gets its settings before initialized_ lets
// any document in.
LspServer::Reply LspServer::Initialize(const InitializeParams& params) {
  store_.SetEncodings(params.buffer, params.units);
  store_.SetLineEnds(params.lineEnds);
  store_.SetLoneCrEndsLine(params.loneCrEndsLine);
  replaceCatalog_ = params.replaceCatalog;
  initialized_ = true;
  Json result = {{"capabilities", Capabilities(params.units)},
                 {"serverInfo", {{"name", "orvcat-lint"}, {"version", version_}}}};
  return {std::move(result), 0, ""};
}

// Only sets the flag: from then on Answer refuses each request and Notify drops everything but
// exit.
LspServer::Reply LspServer::Shutdown(const NoParams&) {
  shutdown_ = true;
  return {};
}

LspServer::Reply LspServer::Symbols(Document& document, const NoParams&) {
  return {DocumentSymbols(engines_, document), 0, ""};
}

LspServer::Reply LspServer::Hover(Document& document, const HoverParams& params) {
  return {HoverAt(engines_, document, params.position), 0, ""};
}

LspServer::Reply LspServer::CodeAction(Document& document, const CodeActionParams& params) {
  // The fixes come first and the build action is appended, so it stands last in the editor's list.
  Json actions = QuickFixes(engines_, document, params.range);
  AppendBuildAction(document, params.range, actions);
  return {std::move(actions), 0, ""};
}

LspServer::Reply LspServer::FoldingRange(Document& document, const NoParams&) {
  return {FoldingRanges(document), 0, ""};
}

LspServer::Reply LspServer::Completion(Document& document, const HoverParams& params) {
  return {CompletionAt(document, params.position), 0, ""};
}

void LspServer::AppendBuildAction(const Document& document, Range, Json& actions) const {
  // Offered on every line, not only where a stale record stands: the first catalog of a text
  // has no finding to stand at.
  if (!BuildOffered(document)) return;
  // The path is used without a test, so this relies on BuildOffered having turned away any URI
  // that has none. The title shows only the last part of the catalog's path: /tmp/a.x gives "Build
  // a.x from the saved text". Without a slash, rfind gives npos, adding 1 wraps to 0 and the whole
  // string is kept.
  const std::string catalog = CatalogPathBeside(*PathOfUri(document.uri));
  const std::string title =
      "Build " + catalog.substr(catalog.rfind('/') + 1) + " from the saved text";
  actions.push_back({{"title", title},
                     {"kind", "quickfix"},
                     {"command",
                      {{"title", title},
                       {"command", kBuildCommand},
                       {"arguments", Json::array({document.uri})}}}});
}

// Both commands act on an open document, so the URI is checked before the command's name.
LspServer::Reply LspServer::ExecuteCommand(const ExecuteCommandParams& params) {
  Document* document = store_.Find(params.uri);
  if (document == nullptr) {
    return {nullptr, kInvalidParams, "the document is not open: " + std::string(params.uri)};
  }
  if (params.command == kLineEndsCommand) {
    LineEnds ends;
    if (!ParseLineEnds(params.lineEnds, &ends)) {
      return {nullptr, kInvalidParams, "lineEnds must be \"asBuffer\", \"crlf\" or \"lf\""};
    }
    // A refusal leaves the method before the recheck. After a change the findings are made anew
    // and published at once, since no didChange follows that would do it.
    if (std::string refusal; !SetDocumentLineEnds(store_, *document, ends, &refusal)) {
      return {nullptr, kInvalidParams, "lineEnds refused: " + refusal + "; nothing changed"};
    }
    engines_.Recheck(*document);
    PublishDiagnostics(*document);
    return {nullptr, 0, ""};
  }
  if (params.command != kBuildCommand) {
    return {nullptr, kInvalidParams, "no such command: " + std::string(params.command)};
  }
  return {BuildCatalog(*document), 0, ""};
}

// Builds the catalog from the saved file, provided that the file can be read and the buffer does
// not differ from it. When asked is given, the device and inode noted with the question are passed
// on to the build. *checked tells the caller that the document's catalog findings were renewed and
// have yet to be published.
CatalogBuild LspServer::RunBuild(Document& document, ReplaceRule rule, const PendingBuild* asked,
                                 bool* checked) {
  const SavedFile saved = ReadSavedFile(document.uri, kDocumentBytesMax);
  CatalogBuild build;
  if (saved.status == SavedStatus::kNoPath) {
    build.message = "the text is no local file, so there is no catalog to build";
  } else if (saved.status != SavedStatus::kRead) {
    build.message = "nothing built: " + SavedProblem(saved);
  } else if (CompareSaved(document.bytes, document.lineEnds, saved.bytes, store_.buffer()).kind ==
             SavedComparison::Kind::kDiffers) {
    // orvcat builds from the file: a catalog of other bytes than the buffer shows would
    // mislead.
    build.message = "the buffer holds changes that are not saved: save it, then build";
  } else if (asked != nullptr) {
    build = BuildDiskCatalog(saved, rule, true, asked->device, asked->inode);
  } else {
    build = BuildDiskCatalog(saved, rule);
  }
  *checked = saved.status == SavedStatus::kRead && build.kind != CatalogBuild::Kind::kMustAsk;
  if (*checked) {
    document.catalogFindings = CheckDiskCatalog(saved);
    OneAtEachLine(document.catalogFindings);
  }
  return build;
}

// Publishes first if the findings were renewed, then shows the outcome: as information when a
// catalog was built, otherwise as an error.
void LspServer::SayBuild(Document& document, const CatalogBuild& build, bool checked) {
  if (checked) PublishDiagnostics(document);
  const bool built = build.kind == CatalogBuild::Kind::kBuilt;
  Send({{"jsonrpc", "2.0"},
        {"method", "window/showMessage"},
        {"params", {{"type", built ? kLogInfo : kLogError}, {"message", build.message}}}});
}

// Either finishes the build and answers with its outcome, or sends the user a question and answers
// "asked": true. In the second case the outcome reaches the user later through SayBuild.
Json LspServer::BuildCatalog(Document& document) {
  bool checked = false;
  const CatalogBuild build = RunBuild(
      document, replaceCatalog_ ? ReplaceRule::kReplace : ReplaceRule::kAsk, nullptr, &checked);
  if (build.kind != CatalogBuild::Kind::kMustAsk) {
    SayBuild(document, build, checked);
    return {{"built", build.kind == CatalogBuild::Kind::kBuilt}, {"message", build.message}};
  }
  // The question orvcat asks before it destroys a catalog. The command is answered now (an
  // editor may wait for it only a few seconds); the build follows the user's answer.
  for (auto it = pendingBuilds_.begin(); it != pendingBuilds_.end();) {
    // A document has at most one open question: a late answer to an older one finds no entry and
    // is ignored. The iterator must come from erase, because the erased one can no longer be
    // advanced.
    it = it->second.uri == document.uri ? pendingBuilds_.erase(it) : std::next(it);
  }
  // The counter is raised for each question, so an id is not used again: after 4 questions the
  // next is orvcat-build-5. TakeAnswer finds the build by this string.
  const std::string id = "orvcat-build-" + std::to_string(++questionsAsked_);
  pendingBuilds_[id] = {document.uri, build.catalog, build.device, build.inode};
  Send({{"jsonrpc", "2.0"},
        {"id", id},
        {"method", "window/showMessageRequest"},
        {"params",
         {{"type", kQuestionType},
          {"message", ReplaceQuestion(build.catalog)},
          {"actions", Json::array({{{"title", "Y"}}, {{"title", "N"}}})}}}});
  return {{"built", false}, {"asked", true}, {"message", build.message}};
}

void LspServer::TakeAnswer(const Json& id, const Json& message) {
  // The ids of our own questions are strings, so an answer with a number belongs to none of them.
  if (!id.is_string()) return;
  const auto pending = pendingBuilds_.find(id.get_ref<const std::string&>());
  if (pending == pendingBuilds_.end()) return;
  // Copied because erasing destroys the entry. It is erased before the build, so a second answer
  // with the same id does nothing.
  const PendingBuild asked = pending->second;
  pendingBuilds_.erase(pending);
  const Json* result = Member(message, "result");
  const std::string* title =
      result != nullptr && result->is_object() ? StringMember(*result, "title") : nullptr;
  // Looked up anew by URI, since the document may have been closed while the question stood open;
  // that counts as a refusal.
  Document* document = store_.Find(asked.uri);
  // Only Y destroys the catalog, as at orvcat's own question; no answer, N or an error keeps it.
  if (document == nullptr || title == nullptr || *title != "Y") {
    Show("Program cancelled: " + asked.catalog + " is left as it was");
    return;
  }
  bool checked = false;
  // Everything is checked again from the saved file: the user may have edited the buffer before
  // answering, and then nothing is built.
  const CatalogBuild build = RunBuild(*document, ReplaceRule::kReplace, &asked, &checked);
  SayBuild(*document, build, checked);
}

// Brings everything that depends on the saved file up to date. It sends nothing, so callers
// publish afterwards.
void LspServer::SyncFiles(Document& document) {
  SyncWithSaved(store_, engines_, document);
  // Cleared before the check, so that if reading or checking throws, findings of the earlier file
  // do not stay and pass for current ones.
  document.catalogFindings.clear();
  // The bytes of the saved file, at most the 64 MiB a document holds: the check reads no more
  // of a text however large, and opens it no second time.
  document.catalogFindings = CheckDiskCatalog(ReadSavedFile(document.uri, kDocumentBytesMax));
  OneAtEachLine(document.catalogFindings);
}

void LspServer::DidOpen(const DidOpenParams& params) {
  std::string refusal;
  Document* opened = store_.Open(params.uri, params.version, params.text, &refusal);
  if (opened == nullptr) {
    Show("didOpen refused: " + refusal);
    return;
  }
  // Publishing comes last because it sends what the two steps before it leave in the document.
  engines_.Recheck(*opened);
  SyncFiles(*opened);
  PublishDiagnostics(*opened);
}

void LspServer::PublishDiagnostics(const Document& document) {
  // The limit is given to the writer, so the body goes straight to out_ without the test in
  // SendBody. body_ is kept between calls to reuse its memory, up to a capacity of 1,048,576
  // bytes.
  if (WritePublishDiagnostics(document, limits_.messageBytes, body_)) {
    out_.Send(body_);
  } else {
    Send(
        LogMessage("the diagnostics of a document were not sent: even one is longer than a "
                   "message may be"));
  }
  // A body far larger than the usual is not kept for the next.
  if (body_.capacity() > kBodyKeptMax) std::string().swap(body_);
}

void LspServer::DidChange(const DidChangeParams& params) {
  Document* document = store_.Find(params.uri);
  if (document == nullptr) {
    Send(LogMessage("didChange ignored: the document is not open: " + std::string(params.uri)));
    return;
  }
  std::string refusal;
  // The refusal names the document's version, so the version may be raised only once the changes
  // have been applied.
  if (!store_.Apply(*document, params.changes, &refusal)) {
    Show("didChange refused: " + refusal + "; the document is left at version " +
         std::to_string(document->version) + ", as it was before this change");
    return;
  }
  document->version = params.version;
  // Only the buffer has changed, so SyncFiles is not called on each keystroke; catalog findings
  // are renewed on open, on save and after a build.
  engines_.Recheck(*document);
  PublishDiagnostics(*document);
}

void LspServer::DidClose(const DocumentParams& params) {
  // Empties the editor's list for this document; for a URI that was not open, nothing is sent.
  if (store_.Close(params.uri)) Send(ClearDiagnostics(std::string(params.uri)));
}

void LspServer::DidSave(const DidSaveParams& params) {
  // The saved file is what orvcat reads: the buffer is compared with it again, and so is the
  // catalog beside it.
  if (Document* document = store_.Find(params.uri); document != nullptr) {
    SyncFiles(*document);
    PublishDiagnostics(*document);
    return;
  }
  // A save under a new name (":saveas", "C-x C-w") comes as the didSave of a document the
  // server never heard of; the client goes on asking about it under that name.
  const TakeOverResult taken = TakeOver(store_, params.uri, params.text);
  if (taken.document == nullptr) {
    Send(LogMessage("didSave of a document the server does not hold: " + std::string(params.uri) +
                    "; it is not taken over: " + taken.problem));
    return;
  }
  // The diagnostics shown under the old name would otherwise stay in the editor, since later ones
  // are published under the new name.
  if (!taken.renamedFrom.empty()) Send(ClearDiagnostics(taken.renamedFrom));
  engines_.Recheck(*taken.document);
  SyncFiles(*taken.document);
  PublishDiagnostics(*taken.document);
}

}  // namespace orvcat::lsp
