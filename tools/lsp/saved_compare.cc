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

// Where a line's content ends: before the CRs that stand before its line feed.
size_t ContentEnd(std::string_view bytes, size_t start, size_t lf) {
  while (lf > start && bytes[lf - 1] == '\r') --lf;
  return lf;
}

// Where two texts first differ in a line's content, the CRs before each line feed set aside.
struct LineWalk {
  bool same = true;       // every line's content agrees, and both end together
  size_t bufferLine = 0;  // !same: where the first differing line begins in each
  size_t savedLine = 0;
  int64_t line = 1;  // !same: its 1-based line, counted by line feeds
};

// Walks buffer and saved line by line, with no copy of either, and calls on_end(b, s) with the
// CRs each holds before the line feed of every line whose content agrees.
template <typename OnEnd>
LineWalk WalkLines(std::string_view buffer, std::string_view saved, OnEnd on_end) {
  LineWalk walk;
  size_t b = 0;
  size_t s = 0;
  for (;; ++walk.line) {
    walk.bufferLine = b;
    walk.savedLine = s;
    const size_t b_lf = buffer.find('\n', b);
    const size_t s_lf = saved.find('\n', s);
    if (b_lf == std::string_view::npos || s_lf == std::string_view::npos) {
      // The last line, with no line feed after it, is compared whole.
      walk.same = b_lf == s_lf && buffer.substr(b) == saved.substr(s);
      return walk;
    }
    const size_t b_end = ContentEnd(buffer, b, b_lf);
    const size_t s_end = ContentEnd(saved, s, s_lf);
    if (buffer.substr(b, b_end - b) != saved.substr(s, s_end - s)) {
      walk.same = false;
      return walk;
    }
    on_end(static_cast<int>(b_lf - b_end), static_cast<int>(s_lf - s_end));
    b = b_lf + 1;
    s = s_lf + 1;
  }
}

// The CRs before the line feed that ends line.
int CrsBeforeLineFeed(std::string_view line) {
  size_t crs = 0;
  while (crs + 1 < line.size() && line[line.size() - 2 - crs] == '\r') ++crs;
  return static_cast<int>(crs);
}

// Where made, the buffer's line as the saved file would hold it, first differs from
// saved_line, which begins at saved_start.
void FirstDifference(std::string_view made, std::string_view saved_line, size_t saved_start,
                     SavedComparison* result) {
  const auto mismatch =
      std::mismatch(made.begin(), made.end(), saved_line.begin(), saved_line.end());
  const auto at = static_cast<size_t>(mismatch.first - made.begin());
  result->offset = static_cast<int64_t>(saved_start + at);
  if (at < saved_line.size()) result->savedByte = static_cast<uint8_t>(saved_line[at]);
  if (at < made.size()) result->bufferByte = static_cast<uint8_t>(made[at]);
}

// The line of bytes that starts at start, up to and with its line feed.
std::string_view LineAt(std::string_view bytes, size_t start) {
  const size_t lf = bytes.find('\n', start);
  return bytes.substr(start, lf == std::string_view::npos ? lf : lf + 1 - start);
}

}  // namespace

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

bool SameSavedLines(std::string_view buffer, std::string_view saved) {
  return buffer == saved || WalkLines(buffer, saved, [](int, int) {}).same;
}

SavedComparison CompareSaved(std::string_view buffer, LineEnds kept, std::string_view saved,
                             BufferEncoding encoding) {
  SavedComparison result;
  if (buffer == saved) return result;
  constexpr LineEnds kRules[] = {LineEnds::kAsBuffer, LineEnds::kCrlf, LineEnds::kLf};
  // For each rule, the lines whose end it does not give.
  int64_t misses[3] = {0, 0, 0};
  const LineWalk walk = WalkLines(buffer, saved, [&](int buffer_crs, int saved_crs) {
    const int client_crs = ClientCrs(kept, buffer_crs);
    for (int r = 0; r < 3; ++r) misses[r] += SavedCrs(kRules[r], client_crs) != saved_crs;
  });
  if (walk.same) {
    // Every line's content agrees: the file is the buffer as the editor saves it. A file
    // with lines of both ends (an LF text read as dos, or the other way) keeps those the
    // rule does not give as they stand, since the bytes are the file's from now on.
    int best = 0;
    for (int r = 1; r < 3; ++r) {
      if (misses[r] < misses[best]) best = r;
    }
    result.kind = SavedComparison::Kind::kLineEnds;
    result.ends = kRules[best];
    result.otherEnds = misses[best];
    return result;
  }
  result.kind = SavedComparison::Kind::kDiffers;
  // The buffer's line as the saved file would end it: the first difference is counted past
  // the line ends.
  const std::string_view buffer_line = LineAt(buffer, walk.bufferLine);
  const std::string_view saved_line = LineAt(saved, walk.savedLine);
  std::string made_line(buffer_line);
  if (!buffer_line.empty() && buffer_line.back() == '\n') {
    const bool saved_lf = !saved_line.empty() && saved_line.back() == '\n';
    const int buffer_crs = CrsBeforeLineFeed(buffer_line);
    made_line.resize(buffer_line.size() - 1 - static_cast<size_t>(buffer_crs));
    made_line.append(static_cast<size_t>(saved_lf ? CrsBeforeLineFeed(saved_line) : buffer_crs),
                     '\r');
    made_line += '\n';
  }
  FirstDifference(made_line, saved_line, walk.savedLine, &result);
  result.line = walk.line;
  // The setting that fits is the encoding the editor read the file in: the saved bytes read
  // so and made into bytes as the server's setting does give the buffer's lines.
  for (const BufferEncoding other :
       {BufferEncoding::kUtf8, BufferEncoding::kLatin1, BufferEncoding::kCp437}) {
    std::string text;
    if (other != encoding && ReadAs(saved, other, &text) &&
        WalkLines(buffer, EncodeBuffer(text, encoding), [](int, int) {}).same) {
      result.fitting = other;
      break;
    }
  }
  return result;
}

}  // namespace orvcat::lsp
