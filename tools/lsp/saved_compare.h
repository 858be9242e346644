// How the bytes the server made of a buffer compare with the file as saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lsp/buffer_encoding.h"
#include "lsp/line_ends.h"

namespace orvcat::lsp {

struct SavedComparison {
  enum class Kind {
    kSame,
    kLineEnds,  // only the line ends differ: the saved file's are the client's made ends
    kDiffers,   // the bytes differ otherwise, first at offset
  };
  Kind kind = Kind::kSame;
  LineEnds ends = LineEnds::kAsBuffer;  // kLineEnds: the rule that gives the most lines' ends
  int64_t otherEnds = 0;  // kLineEnds: the lines whose end the file gives otherwise than ends
  int64_t offset = 0;     // kDiffers: the first differing byte of the saved file
  int64_t line = 0;       // kDiffers: its 1-based line, counted by line feeds
  int savedByte = -1;     // kDiffers: the saved byte there, -1 past the file's end
  int bufferByte = -1;    // kDiffers: the buffer's byte there, -1 past its end
  std::optional<BufferEncoding>
      fitting;  // kDiffers: an encoding setting that gives the saved bytes
};

// Compares buffer, the bytes made of the client's text in encoding with line ends kept, with
// saved, line by line: where each line's content agrees, kLineEnds names the rule that gives
// the most lines' ends from the client's (the first of asBuffer, crlf and lf on a tie) and
// counts the lines it does not give.
SavedComparison CompareSaved(std::string_view buffer, LineEnds kept, std::string_view saved,
                             BufferEncoding encoding);

// Whether saved is buffer as an editor saves it: the same bytes, or every line's content the
// same whatever its line end (CompareSaved's kSame or kLineEnds, without the rest of its work).
bool SameSavedLines(std::string_view buffer, std::string_view saved);

// The text an editor shows of bytes read in encoding, as UTF-8. False when they cannot be read
// so (no valid UTF-8).
bool ReadAs(std::string_view bytes, BufferEncoding encoding, std::string* text);

// The name an encoding setting has: "utf-8", "latin1", "cp437".
const char* EncodingName(BufferEncoding encoding);

}  // namespace orvcat::lsp
