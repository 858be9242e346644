// The language server of one connection: decodes, dispatches and answers each message.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lsp/buffer_engines.h"
#include "lsp/catalog_build.h"
#include "lsp/document_store.h"
#include "lsp/json_forms.h"
#include "lsp/message_out.h"
#include "lsp/protocol.h"
#include "lsp/server_limits.h"

namespace orvcat::lsp {

// JSON-RPC's and LSP's error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;

// The most nested arrays and objects a message may hold; real messages hold fewer than ten.
inline constexpr int kJsonDepthMax = 64;

// Takes the body of each message and sends the bodies of the messages it answers to out, in
// order. Never throws on what a client sends.
class LspServer {
 public:
  LspServer(std::string version, MessageOut& out, const ServerLimits& limits = {});
  LspServer(const LspServer&) = delete;
  LspServer& operator=(const LspServer&) = delete;

  // Handles one message body. False when it is no JSON (and has been answered so).
  bool Handle(std::string_view body);
  // Answers a message the framing refused, with an error that names no request; sends nothing
  // when even that finds no memory.
  void Refuse(std::string_view problem);

  // The client said "exit": the server ends with ExitStatus().
  bool exited() const { return exited_; }
  // 0 when the client asked for a shutdown first, else 1.
  int ExitStatus() const { return shutdown_ ? 0 : 1; }

  const DocumentStore& store() const { return store_; }

 private:
  // A request's result, or its error when code is not 0.
  struct Reply {
    Json result;
    int code = 0;
    std::string message;
  };
  // Each decodes its params and acts; a request's answers, a notification's is false when its
  // params are malformed.
  using RequestHandler = std::function<Reply(const Json& params)>;
  using NotificationHandler = std::function<bool(const Json& params)>;

  template <typename Params>
  void OnRequest(const char* method, Reply (LspServer::*handle)(const Params&));
  // A request about an open document: params.textDocument.uri names it.
  template <typename Params>
  void OnDocumentRequest(const char* method, Reply (LspServer::*handle)(Document&, const Params&));
  template <typename Params>
  void OnNotification(const char* method, void (LspServer::*handle)(const Params&));

  bool HandleMessage(std::string_view body);
  // Says that the server could not serve something (no memory, mostly): an error answer to id,
  // or a message the client shows; never throws.
  void SayUnserved(const Json* id, const std::string& message);
  void Request(const std::string& method, const Json& params, const Json& id);
  Reply Answer(const std::string& method, const Json& params);
  void Notify(const std::string& method, const Json& params);
  void Send(const Json& message);
  // Sends body, or, when it is longer than a message may be, a log message that says so.
  void SendBody(std::string_view body);
  // Tells the user, in a message the client shows.
  void Show(const std::string& message);
  void PublishDiagnostics(const Document& document);

  Reply Initialize(const InitializeParams& params);
  Reply Shutdown(const NoParams& params);
  Reply Symbols(Document& document, const NoParams& params);
  Reply Hover(Document& document, const HoverParams& params);
  Reply CodeAction(Document& document, const CodeActionParams& params);
  void DidOpen(const DidOpenParams& params);
  void DidChange(const DidChangeParams& params);
  void DidClose(const DocumentParams& params);
  void DidSave(const DidSaveParams& params);
  Reply FoldingRange(Document& document, const NoParams& params);
  Reply Completion(Document& document, const HoverParams& params);
  Reply ExecuteCommand(const ExecuteCommandParams& params);
  // Compares document with its saved file and checks the catalog beside it.
  void SyncFiles(Document& document);
  // Offers the build of the catalog on any range where BuildOffered says so.
  void AppendBuildAction(const Document& document, Range range, Json& actions) const;
  // Builds the catalog of document's saved file and says how that went; where a catalog
  // stands and the user has not said it may be replaced, asks first.
  Json BuildCatalog(Document& document);
  // A build the user was asked about: the document and the catalog the question named.
  struct PendingBuild {
    std::string uri;
    std::string catalog;
    dev_t device = 0;
    ino_t inode = 0;
  };
  // Builds from document's saved file when it is read and the same as the buffer, under rule;
  // asked is the question answered, if any. Sets *checked when the catalog was checked again.
  CatalogBuild RunBuild(Document& document, ReplaceRule rule, const PendingBuild* asked,
                        bool* checked);
  // Tells the user how a build went and publishes the document's diagnostics when checked.
  void SayBuild(Document& document, const CatalogBuild& build, bool checked);
  // Takes the client's answer (result or error) to a request of the server's.
  void TakeAnswer(const Json& id, const Json& message);

  std::string version_;
  MessageOut& out_;
  ServerLimits limits_;
  std::string body_;  // the diagnostics being written, its room kept from one to the next
  DocumentStore store_;
  BufferEngines engines_;  // what each buffer is linted and run in
  std::map<std::string, RequestHandler, std::less<>> requests_;
  std::map<std::string, NotificationHandler, std::less<>> notifications_;
  bool replaceCatalog_ = false;  // the user's setting: a build replaces a catalog unasked
  std::map<std::string, PendingBuild, std::less<>> pendingBuilds_;  // by the question's id
  int64_t questionsAsked_ = 0;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

}  // namespace orvcat::lsp
