#pragma once

#include <cstddef>

namespace orvcat {

// The most characters one read of the text delivers.
inline constexpr int kPieceMax = 80;
// The raw bytes one read can need: 80 characters, and the LF after a CR that ends them.
inline constexpr size_t kPieceBytesMax = kPieceMax + 1;

// One read of a DOS text-mode stream: at most kPieceMax characters, ended early by a line end.
struct TextModeRead {
  size_t taken;  // raw bytes the read consumes
  int length;    // characters delivered, CR LF given as one LF
};

// Reads from raw, of which avail bytes are known, into piece (kPieceMax + 1 bytes, NUL-ended);
// text_ends: no byte follows the known ones. False: the read needs a byte past avail.
bool TakeTextModeRead(const char* raw, size_t avail, bool text_ends, char* piece,
                      TextModeRead* read);

}  // namespace orvcat
