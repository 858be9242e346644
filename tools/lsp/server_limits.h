// The bounds the language server keeps whatever a client sends: what it holds and sends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lsp/frame_reader.h"

namespace orvcat::lsp {

struct ServerLimits {
  // The longest message body the server sends, as long as the longest it takes.
  int64_t messageBytes = kMessageBytesMax;
  // The errors and warnings published for one document; one more diagnostic counts the rest.
  int64_t diagnostics = 1000;
  // The most buffers open at once, and the most bytes they hold together.
  size_t documents = 1000;
  size_t openBytes = size_t{256} << 20;
  // The longest URI of an open buffer: every diagnostic's related information repeats it.
  size_t uriBytes = size_t{32} << 10;
};

}  // namespace orvcat::lsp
