// A language-server session in the tests, and a matcher for its replies.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/lsp_server.h"

namespace orvcat::testing {

using Json = nlohmann::json;

inline Json LspRequest(int id, const char* method, Json params = Json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

// message as a client frames it on the stream: its Content-Length header, then its body.
inline std::string FramedMessage(const Json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline Json LspNotification(const char* method, Json params = Json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

inline Json DocumentId(const std::string& uri) {
  return {{"textDocument", {{"uri", uri}}}};
}

inline Json OpenParams(const std::string& uri, const std::string& text, int version = 1) {
  return {{"textDocument",
           {{"uri", uri}, {"languageId", "orvcat"}, {"version", version}, {"text", text}}}};
}

// A server and what it sent back to each message.
struct LspSession {
  LspSession() = default;
  explicit LspSession(const lsp::ServerLimits& limits) : server{"test", sent, limits} {}

  lsp::MessageList sent;
  lsp::LspServer server{"test", sent};

  std::vector<Json> SendBody(const std::string& body) {
    sent.bodies.clear();
    server.Handle(body);
    std::vector<Json> messages;
    for (const std::string& reply : sent.bodies) messages.push_back(Json::parse(reply));
    return messages;
  }
  std::vector<Json> Send(const Json& message) { return SendBody(message.dump()); }

  // Initializes with the given initialize params, which must succeed.
  void Start(Json params = {{"capabilities", Json::object()}}) {
    const std::vector<Json> replies = Send(LspRequest(0, "initialize", std::move(params)));
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(replies[0].contains("result")) << replies[0].dump();
    Send(LspNotification("initialized"));
  }
};

// Every member of pattern stands in actual with a matching value: objects match member by
// member (actual may hold more), arrays element by element and of the same length, other
// values equal.
inline ::testing::AssertionResult JsonMatches(const Json& actual, const Json& pattern) {
  if (pattern.is_object()) {
    if (!actual.is_object())
      return ::testing::AssertionFailure() << actual.dump() << " is no object";
    for (auto it = pattern.begin(); it != pattern.end(); ++it) {
      if (!actual.contains(it.key())) {
        return ::testing::AssertionFailure() << actual.dump() << " lacks \"" << it.key() << "\"";
      }
      auto inner = JsonMatches(actual[it.key()], it.value());
      if (!inner) return inner << " (in \"" << it.key() << "\")";
    }
    return ::testing::AssertionSuccess();
  }
  if (pattern.is_array()) {
    if (!actual.is_array() || actual.size() != pattern.size()) {
      return ::testing::AssertionFailure()
             << actual.dump() << " is no array like " << pattern.dump();
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
      auto inner = JsonMatches(actual[i], pattern[i]);
      if (!inner) return inner << " (at [" << i << "])";
    }
    return ::testing::AssertionSuccess();
  }
  if (actual == pattern) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.dump() << " is not " << pattern.dump();
}

}  // namespace orvcat::testing
