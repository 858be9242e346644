// The client's positions in a buffer and the buffer's byte offsets, both ways: every
// conversion between the two is made here.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lsp/buffer_encoding.h"
#include "lsp/line_index.h"
#include "lsp/text_positions.h"

namespace orvcat::lsp {

// A byte offset and the client's position of it, known from an earlier look: a place to count
// on from within its line, so that a run of places along one long line costs the line once.
struct KnownPosition {
  int64_t offset;
  Position position;
};

// The client's position of the byte at offset (clamped to the buffer), each byte of bytes a
// character of the client's. Counted from near when that lies on offset's line before it,
// else from the line's start.
Position PositionOf(const LineIndex& index, std::string_view bytes, int64_t offset,
                    BufferEncoding buffer, PositionEncoding units,
                    const KnownPosition* near = nullptr);

// The byte offset of position. A line past the last stands for the end of the buffer, a
// character past its line's end for that end, and one inside a character for its end. Counted
// from near as PositionOf does; *reached, when given, is the place counted to.
int64_t OffsetOf(const LineIndex& index, std::string_view bytes, Position position,
                 BufferEncoding buffer, PositionEncoding units, const KnownPosition* near = nullptr,
                 KnownPosition* reached = nullptr);

// How the client's positions in one buffer map to its bytes: the buffer's lines, the
// characters its encoding cannot hold (each a '?' in the bytes, as wide as the client counts
// it), the two encodings, and the places last asked for. The bytes are the caller's, passed
// to each call; after they change, the map is told how (Update, Reindex) before it is asked.
class PositionMap {
 public:
  // Maps bytes anew, counted in buffer and units, a lone CR ending a client's line when
  // lone_cr_ends_line; unsaveable are its characters the encoding cannot hold, by offset.
  void Reset(std::string_view bytes, std::vector<Unsaveable> unsaveable, BufferEncoding buffer,
             PositionEncoding units, bool lone_cr_ends_line);
  // Maps after, the bytes before with carriage returns put in or taken out before line feeds.
  void Reindex(std::string_view before, std::string_view after);
  // Brings the lines up to bytes, those after changes (as UpdateLines takes them).
  void Update(std::string_view bytes, const std::vector<ByteChange>& changes);
  // Puts lines, an index kept from before the changes since, back in place.
  void RestoreLines(LineIndex lines);
  // Brings the unsaveable characters up to bytes in which removed bytes at start were
  // replaced by inserted bytes holding marks (offsets within them).
  void SpliceUnsaveable(int64_t start, int64_t removed, const std::vector<Unsaveable>& marks,
                        int64_t inserted);
  // Puts the unsaveable characters kept from before the changes since back in place.
  void RestoreUnsaveable(std::vector<Unsaveable> unsaveable) {
    unsaveable_ = std::move(unsaveable);
  }

  const LineIndex& lines() const { return lines_; }
  const std::vector<Unsaveable>& unsaveable() const { return unsaveable_; }
  BufferEncoding buffer() const { return buffer_; }
  PositionEncoding units() const { return units_; }

  // The client's position of a byte offset of bytes, and back (as PositionOf and OffsetOf,
  // with each unsaveable character as wide as the client counts it). Places asked for along a
  // line in order are counted each from the one before.
  Position PositionAt(std::string_view bytes, int64_t offset) const;
  int64_t OffsetAt(std::string_view bytes, Position position) const;
  // Orvcat's line (1-based, by line feeds) of a byte offset.
  int64_t LintLineAt(int64_t offset) const;
  // The byte offset of a 1-based line (counted by line feeds) and 1-based byte column, as
  // orvcat-lint reports them; clamped to bytes.
  int64_t OffsetOfLintPlace(std::string_view bytes, int64_t line, int64_t column) const;

 private:
  // The same as PositionAt and OffsetAt, counting each unsaveable character as its '?'.
  Position BytePositionAt(std::string_view bytes, int64_t offset) const;
  int64_t ByteOffsetAt(std::string_view bytes, Position position) const;
  // The known place nearest before an offset, or before a position on its line.
  const KnownPosition* NearOffset(int64_t offset) const;
  const KnownPosition* NearPosition(Position position) const;
  // Drops the places that bytes changed from changed_from on may have moved.
  void Forget(int64_t changed_from);
  void Remember(KnownPosition place) const;

  LineIndex lines_;
  std::vector<Unsaveable> unsaveable_;
  BufferEncoding buffer_ = BufferEncoding::kUtf8;
  PositionEncoding units_ = PositionEncoding::kUtf16;
  // The places last asked for, kept until the bytes change before them.
  mutable KnownPosition recent_[2]{};
};

}  // namespace orvcat::lsp
