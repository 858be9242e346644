// Where the lines of a buffer begin, kept up to date across its edits.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvcat::lsp {

// The byte offsets where lines begin: 32 bits each, since a buffer holds at most 64 MiB.
using LineStarts = std::vector<uint32_t>;

// Where the lines of a buffer begin, by the client's rule (LF and CR LF end a line, and a
// lone CR too unless the client keeps it inside its line, as Neovim and Emacs do) and by
// orvcat's (only LF does), to turn byte offsets into positions and back. The two are one
// array until a lone CR ends a client's line, so a text of empty lines costs 4 bytes a line.
struct LineIndex {
  LineStarts starts;           // the client's lines
  LineStarts lfOnly;           // orvcat's lines, while lfShared is false
  bool loneCrEndsLine = true;  // the client's rule for a CR without a LF after it
  bool lfShared = true;        // orvcat's lines are the client's: no lone CR ends a line

  // Orvcat's lines.
  const LineStarts& LfStarts() const { return lfShared ? starts : lfOnly; }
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

// The client's line starts that replacing removed bytes at start of bytes (indexed by index)
// by replacement would add; fewer than none when it takes some away.
int64_t StartsAdded(const LineIndex& index, std::string_view bytes, int64_t start, int64_t removed,
                    std::string_view replacement);

}  // namespace orvcat::lsp
