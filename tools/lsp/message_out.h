// Where the server's messages go: the connection's output, or a list in tests and benchmarks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvcat::lsp {

class MessageOut {
 public:
  virtual ~MessageOut() = default;
  // Sends one message body, framed as the connection needs.
  virtual void Send(std::string_view body) = 0;
};

// Keeps every body sent, in order.
class MessageList : public MessageOut {
 public:
  void Send(std::string_view body) override { bodies.emplace_back(body); }
  std::vector<std::string> bodies;
};

}  // namespace orvcat::lsp
