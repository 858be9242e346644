// Positions in the client's text and their byte offsets.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lsp/buffer_encoding.h"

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

// Where the lines of a buffer begin, by the client's rule (LF, CR LF and a lone CR end a line)
// and by orvcat's (only LF does), to turn byte offsets into positions and back.
struct LineIndex {
  std::vector<int64_t> starts;    // the client's lines
  std::vector<int64_t> lfStarts;  // orvcat's lines
};

// The line starts of bytes.
LineIndex IndexLines(std::string_view bytes);

// The client's position of the byte at offset (clamped to the buffer).
Position PositionOf(const LineIndex& index, std::string_view bytes, int64_t offset,
                    BufferEncoding buffer, PositionEncoding units);

// The byte offset of position. A line past the last stands for the end of the buffer, a
// character past its line's end for that end, and one inside a character for its end.
int64_t OffsetOf(const LineIndex& index, std::string_view bytes, Position position,
                 BufferEncoding buffer, PositionEncoding units);

// The byte offset of a 1-based line (counted by line feeds) and 1-based byte column, as
// orvcat-lint reports them; clamped to the buffer.
int64_t OffsetOfLintPlace(const LineIndex& index, int64_t bytes_size, int64_t line, int64_t column);

}  // namespace orvcat::lsp
