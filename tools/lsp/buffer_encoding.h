// How the client's text maps to the bytes of the file it will save.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvcat::lsp {

// How the client's text maps to the bytes of the file it will save.
enum class BufferEncoding {
  kUtf8,    // the bytes are the text's UTF-8
  kLatin1,  // one byte a character, U+0000 to U+00FF
  kCp437,   // one byte a character: ASCII, and the PC symbols orvcat shows for other bytes
};

// What a Position's character counts.
enum class PositionEncoding { kUtf8, kUtf16 };

// The encoding named "utf-8", "latin1" or "cp437". False for any other name.
bool ParseBufferEncoding(std::string_view name, BufferEncoding* encoding);

// A character of the client's text that the encoding cannot hold: the '?' at offset stands
// for it in the bytes.
struct Unsaveable {
  int64_t offset;
  uint32_t codePoint;
};

// The bytes that utf8, the client's text, stands for in encoding. A character the encoding
// cannot hold becomes '?', as an editor saving that encoding would have to replace it; each
// is appended to unsaveable, when given, with its offset in the result.
std::string EncodeBuffer(std::string_view utf8, BufferEncoding encoding,
                         std::vector<Unsaveable>* unsaveable = nullptr);

// How many units of position the client counts for code point cp.
int UnitsOf(uint32_t cp, PositionEncoding units);

// The client's character at bytes[at]: how many buffer bytes it takes and how many units of
// position it counts. A byte that begins no valid UTF-8 sequence counts as one of each.
struct BufferChar {
  int bytes;
  int units;
};
BufferChar CharAt(std::string_view bytes, size_t at, BufferEncoding buffer,
                  PositionEncoding position);

// Appends bytes as the client shows them, as UTF-8, with control bytes, backslashes and bytes
// the encoding cannot show written as \n, \r, \t, \\ or \xhh, so the result is always
// printable UTF-8.
void AppendShown(std::string& out, std::string_view bytes, BufferEncoding encoding);

}  // namespace orvcat::lsp
