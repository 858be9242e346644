#include "lsp/connection.h"

#include <new>
#include <string_view>

namespace orvcat::lsp {
namespace {

// The room of a message body kept for the next; a larger one is given back.
constexpr size_t kBodyKeptMax = size_t{1} << 20;

constexpr std::string_view kNoMemoryToSay =
    "a message was refused, and the server had no memory to say why; it goes on";
constexpr std::string_view kNoMemoryToResync =
    "a message was no JSON, and the server had no memory to read the messages inside it; they "
    "are lost, and it goes on";

}  // namespace

bool ServeNext(FrameReader& reader, LspServer& server, std::string& body) {
  std::string problem;
  FrameStep step = FrameStep::kRefused;
  try {
    step = reader.Next(&body, &problem);
  } catch (const std::bad_alloc&) {
    // Only the words of a refusal can fail so: the reader already stands after the message.
    problem.clear();
  }
  if (step == FrameStep::kEnd) return false;
  if (step == FrameStep::kRefused) {
    server.Refuse(problem.empty() ? kNoMemoryToSay : problem);
  } else if (!server.Handle(body) && !reader.Resync(body)) {
    // No JSON: perhaps its header said more bytes than it brought, and the next message's
    // header stands inside; with no memory to read on there, what follows it is lost.
    server.Refuse(kNoMemoryToResync);
  }
  if (body.capacity() > kBodyKeptMax) std::string().swap(body);
  return true;
}

}  // namespace orvcat::lsp
