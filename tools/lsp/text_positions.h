// Places in the client's text, as LSP names them.
#pragma once

#include <cstdint>

namespace orvcat::lsp {

// A place in the client's text: 0-based line and character, in the units the client and the
// server agreed on.
struct Position {
  int64_t line;
  int64_t character;
};

struct Range {
  Position start;
  Position end;
};

}  // namespace orvcat::lsp
