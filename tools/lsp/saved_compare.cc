#include "lsp/saved_compare.h"

#include <algorithm>
#include <string>

#include "base/cp437.h"

namespace orvcat::lsp {
namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// True when bytes are UTF-8 throughout: each sequence whole, shortest and no surrogate.
bool IsValidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const auto b0 = static_cast<uint8_t>(bytes[at]);
    size_t n = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
      ++at;
      continue;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      n = 2, cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
      n = 3, cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      n = 4, cp = b0 & 0x07u;
    } else {
      return false;
    }
    if (at + n > bytes.size()) return false;
    for (size_t i = 1; i < n; ++i) {
      const auto b = static_cast<uint8_t>(bytes[at + i]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    at += n;
  }
  return true;
}

// The text an editor shows of bytes read in encoding. False when they cannot be read so (no
// valid UTF-8).
bool ReadAs(std::string_view bytes, BufferEncoding encoding, std::string* text) {
  if (encoding == BufferEncoding::kUtf8) {
    if (!IsValidUtf8(bytes)) return false;
    *text = std::string(bytes);
    return true;
  }
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    const bool pc = encoding == BufferEncoding::kCp437 && byte >= 0x80;
    AppendUtf8(*text, pc ? Cp437CodePoint(byte) : byte);
  }
  return true;
}

// The line ends of saved, as far as one setting can give them: CR LF when it has any.
LineEnds EndsOf(std::string_view saved) {
  return saved.find("\r\n") != std::string_view::npos ? LineEnds::kCrlf : LineEnds::kLf;
}

}  // namespace

const char* EncodingName(BufferEncoding encoding) {
  switch (encoding) {
    case BufferEncoding::kUtf8:
      return "utf-8";
    case BufferEncoding::kLatin1:
      return "latin1";
    case BufferEncoding::kCp437:
      break;
  }
  return "cp437";
}

SavedComparison CompareSaved(std::string_view buffer, std::string_view saved,
                             BufferEncoding encoding) {
  SavedComparison result;
  if (buffer == saved) return result;
  for (const LineEnds ends : {LineEnds::kCrlf, LineEnds::kLf}) {
    if (WithLineEnds(buffer, ends) == saved) {
      result.kind = SavedComparison::Kind::kLineEnds;
      result.ends = ends;
      return result;
    }
  }
  result.kind = SavedComparison::Kind::kDiffers;
  // Where the line ends are not what differs, the first difference is counted past them.
  const LineEnds ends = EndsOf(saved);
  const std::string made = WithLineEnds(buffer, ends);
  const auto mismatch = std::mismatch(made.begin(), made.end(), saved.begin(), saved.end());
  const auto at = static_cast<size_t>(mismatch.second - saved.begin());
  result.offset = static_cast<int64_t>(at);
  result.line =
      1 + std::count(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  if (at < saved.size()) result.savedByte = static_cast<uint8_t>(saved[at]);
  if (at < made.size()) result.bufferByte = static_cast<uint8_t>(made[at]);
  // The setting that fits is the encoding the editor read the file in: the saved bytes read
  // so and made into bytes as the server's setting does give the buffer's bytes.
  for (const BufferEncoding other :
       {BufferEncoding::kUtf8, BufferEncoding::kLatin1, BufferEncoding::kCp437}) {
    std::string text;
    if (other != encoding && ReadAs(saved, other, &text) && EncodeBuffer(text, encoding) == made) {
      result.fitting = other;
      break;
    }
  }
  return result;
}

}  // namespace orvcat::lsp
