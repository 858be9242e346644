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

// Where the lines of a buffer begin, by the client's rule (LF and CR LF end a line, and a
// lone CR too unless the client keeps it inside its line, as Neovim and Emacs do) and by
// orvcat's (only LF does), to turn byte offsets into positions and back.
struct LineIndex {
  std::vector<int64_t> starts;    // the client's lines
  std::vector<int64_t> lfStarts;  // orvcat's lines
  bool loneCrEndsLine = true;     // the client's rule for a CR without a LF after it
};

// The line starts of bytes, a lone CR ending a client's line when lone_cr_ends_line.
LineIndex IndexLines(std::string_view bytes, bool lone_cr_ends_line = true);

// One change of bytes: removed bytes at start (of the bytes before it) replaced by inserted.
struct ByteChange {
  int64_t start;
  int64_t removed;
  int64_t inserted;
};

// Brings index, of the bytes before changes, up to bytes, those after them; the changes are
// in the order of their starts, apart, and each counted in the bytes before all of them. Only
// the starts around each change are looked at anew; the others are moved.
void UpdateLines(LineIndex& index, std::string_view bytes, const std::vector<ByteChange>& changes);

// A byte offset and the client's position of it, known from an earlier look: a place to count
// on from within its line, so that a run of places along one long line costs the line once.
struct KnownPosition {
  int64_t offset;
  Position position;
};

// The client's position of the byte at offset (clamped to the buffer). Counted from near when
// that lies on offset's line before it, else from the line's start.
Position PositionOf(const LineIndex& index, std::string_view bytes, int64_t offset,
                    BufferEncoding buffer, PositionEncoding units,
                    const KnownPosition* near = nullptr);

// The byte offset of position. A line past the last stands for the end of the buffer, a
// character past its line's end for that end, and one inside a character for its end. Counted
// from near as PositionOf does; *reached, when given, is the place counted to.
int64_t OffsetOf(const LineIndex& index, std::string_view bytes, Position position,
                 BufferEncoding buffer, PositionEncoding units, const KnownPosition* near = nullptr,
                 KnownPosition* reached = nullptr);

// The byte offset of a 1-based line (counted by line feeds) and 1-based byte column, as
// orvcat-lint reports them; clamped to the buffer.
int64_t OffsetOfLintPlace(const LineIndex& index, int64_t bytes_size, int64_t line, int64_t column);

}  // namespace orvcat::lsp
