// orvcat-lint --lsp over arbitrary bytes on its standard input.
//
// Input: a header byte, then the bytes of the connection. Bit 0 of the header puts an
// initialize and the opening of a small text in front, so that the bytes go on to edit, ask
// about and close a document rather than stopping at the lifecycle.
//
// The server runs with limits far below its own, so that small inputs reach them: a few
// diagnostics, short messages, few and small open buffers.
//
// Properties: no crash, no sanitizer report, no exception out of the server; every message the
// server sends is a JSON-RPC 2.0 object, and none is longer than the server's message limit.

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "lsp/connection.h"
#include "lsp/frame_reader.h"
#include "lsp/lsp_server.h"

namespace orvcat::fuzz {
namespace {

class BytesInput : public lsp::ByteInput {
 public:
  explicit BytesInput(std::string bytes) : bytes_(std::move(bytes)) {}
  long Read(char* buffer, size_t capacity) override {
    // Short reads, so a message and its header cross the reads.
    const size_t n = std::min({capacity, bytes_.size() - at_, size_t{7}});
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

std::string Opening() {
  const std::string init =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":)"
      R"({"positionEncodings":["utf-8"]}}}})";
  const std::string open =
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"f",)"
      R"("languageId":"orvcat","version":1,"text":"|T|a|\r\n|M|b|\r\n|m|c|\r\n  |N|d|\n"}}})";
  return lsp::Frame(init) + lsp::Frame(open);
}

}  // namespace
}  // namespace orvcat::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvcat;
  if (size == 0) return 0;
  std::string bytes = (data[0] & 1) != 0 ? fuzz::Opening() : "";
  bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::BytesInput input(std::move(bytes));
  lsp::FrameReader reader(input);
  lsp::ServerLimits limits;
  limits.messageBytes = 4096;
  limits.diagnostics = 16;
  limits.documents = 4;
  limits.openBytes = 2 << 10;
  limits.uriBytes = 256;
  lsp::MessageList sent;
  lsp::LspServer server("fuzz", sent, limits);
  std::string body;
  while (!server.exited()) {
    sent.bodies.clear();
    if (!lsp::ServeNext(reader, server, body)) break;
    for (const std::string& reply : sent.bodies) {
      fuzz::Require(static_cast<int64_t>(reply.size()) <= limits.messageBytes,
                    "no reply is longer than the message limit");
      const nlohmann::json message = nlohmann::json::parse(reply, nullptr, false);
      fuzz::Require(message.is_object() && message.value("jsonrpc", "") == "2.0",
                    "every reply is a JSON-RPC 2.0 object");
    }
  }
  return 0;
}
