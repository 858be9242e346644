#include "lsp/connection.h"

namespace orvcat::lsp {
namespace {

// The room of a message body kept for the next; a larger one is given back.
constexpr size_t kBodyKeptMax = size_t{1} << 20;

}  // namespace

bool ServeNext(FrameReader& reader, LspServer& server, std::string& body) {
  std::string problem;
  const FrameStep step = reader.Next(&body, &problem);
  if (step == FrameStep::kEnd) return false;
  if (step == FrameStep::kRefused) {
    server.Refuse(problem);
  } else if (!server.Handle(body)) {
    // No JSON: perhaps its header said more bytes than it brought, and the next message's
    // header stands inside.
    reader.Resync(body);
  }
  if (body.capacity() > kBodyKeptMax) std::string().swap(body);
  return true;
}

}  // namespace orvcat::lsp
