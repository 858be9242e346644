// The language server of one connection: message bodies in, reply bodies out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lsp/document_store.h"
#include "lsp/json_forms.h"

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

// The language server of one connection: takes the body of each message and gives the bodies
// of the messages to send back, in order. Never throws on what a client sends.
class LspServer {
 public:
  explicit LspServer(std::string version) : version_(std::move(version)) {}

  // Handles the message body; appends what to send to out.
  void Handle(std::string_view body, std::vector<std::string>& out);
  // Answers a message the framing refused, with an error that names no request.
  void Refuse(std::string_view problem, std::vector<std::string>& out);

  // The client said "exit": the server ends with ExitStatus().
  bool exited() const { return exited_; }
  // 0 when the client asked for a shutdown first, else 1.
  int ExitStatus() const { return shutdown_ ? 0 : 1; }

  const DocumentStore& store() const { return store_; }

 private:
  struct Call {
    const std::string& method;
    const Json& params;
    const Json* id;  // null for a notification
  };
  // A request's result, or its error when code is not 0.
  struct Reply {
    Json result;
    int code = 0;
    std::string message;
  };
  void Dispatch(const Call& call, std::vector<std::string>& out);
  Reply Answer(const Call& call);
  Reply Initialize(const Json& params);
  Reply DocumentRequest(const Call& call);
  // Acts on a notification; a malformed one is ignored, and said so in the client's log.
  void Notify(const Call& call, std::vector<std::string>& out);
  bool DidOpen(const Json& params, std::vector<std::string>& out);
  bool DidChange(const Json& params, std::vector<std::string>& out);
  bool DidClose(const Json& params, std::vector<std::string>& out);

  std::string version_;
  DocumentStore store_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

}  // namespace orvcat::lsp
