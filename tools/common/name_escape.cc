#include "common/name_escape.h"

#include <cstdint>
#include <cstring>

namespace orvcat::tools {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The short escapes both forms share; 0 when the byte has none.
char ShortEscape(unsigned char b) {
  switch (b) {
    case '\\':
      return '\\';
    case '"':
      return '"';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

bool IsPlain(unsigned char b) {
  return b >= 0x20 && b < 0x7F;
}

// Writes the escaped form of b at out (1, 2 or 4 bytes); returns its length.
int EscapeByte(unsigned char b, char* out) {
  if (const char e = ShortEscape(b); e != 0) {
    out[0] = '\\';
    out[1] = e;
    return 2;
  }
  if (IsPlain(b)) {
    out[0] = static_cast<char>(b);
    return 1;
  }
  out[0] = '\\';
  out[1] = 'x';
  out[2] = kHexDigits[b >> 4];
  out[3] = kHexDigits[b & 0xF];
  return 4;
}

// True for a code point that a reader may act on or that hides what follows: a line or
// paragraph separator (many editors and line splitters end a line there), a bidi mark,
// embedding, override or isolate (they reorder what is shown), the byte order mark and the
// noncharacters. The joiners, variation selectors and tag characters that scripts and emoji
// are made of stay.
bool IsCommanding(uint32_t code) {
  if (code == 0x2028 || code == 0x2029) return true;
  if (code == 0x061C || code == 0x200E || code == 0x200F) return true;
  if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) return true;
  if (code == 0xFEFF) return true;
  return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

// The length of the UTF-8 sequence at p when it is well formed and encodes a printable code
// point (U+00A0 up, no surrogate, none that IsCommanding), else 0. The C1 controls U+0080 to
// U+009F are left out: some terminals obey them as they obey ESC sequences.
int PrintableUtf8Length(const unsigned char* p) {
  int length = 0;
  uint32_t code = 0;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) {
    length = 2;
    code = p[0] & 0x1Fu;
  } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
    length = 3;
    code = p[0] & 0x0Fu;
  } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
    length = 4;
    code = p[0] & 0x07u;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    // A NUL ends the name, and is no continuation byte.
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (p[i] & 0x3Fu);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code < 0xA0 || code > 0x10FFFF) return 0;
  if ((code >= 0xD800 && code <= 0xDFFF) || IsCommanding(code)) return 0;
  return length;
}

}  // namespace

int EscapeName(const char* name, char out[kEscapedNameStorage]) {
  int n = 0;
  // The bound keeps a name that lost its NUL from running past the record.
  for (int i = 0; i < kNameMax && name[i] != '\0'; ++i) {
    n += EscapeByte(static_cast<unsigned char>(name[i]), out + n);
  }
  out[n] = '\0';
  return n;
}

std::string EscapeFileName(const char* bytes) {
  std::string out;
  char escaped[4];
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  while (*p != '\0') {
    // A file name in UTF-8 stays as it is, so that an editor can open the file it names.
    if (const int n = PrintableUtf8Length(p); n > 0) {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
      p += n;
      continue;
    }
    out.append(escaped, static_cast<size_t>(EscapeByte(*p, escaped)));
    ++p;
  }
  return out;
}

std::string QuotedFileName(const char* bytes) {
  // Appended rather than added to a literal: g++ 12 at -O3 warns of an overlap in the
  // literal + temporary form that cannot happen (-Wrestrict).
  std::string quoted = "'";
  quoted += EscapeFileName(bytes);
  quoted += '\'';
  return quoted;
}

namespace {

// Sixteen bytes, compared all at once (the compiler's vectors: SSE2 on x86-64).
using Bytes16 = unsigned char __attribute__((vector_size(16)));
constexpr size_t kBlock = sizeof(Bytes16);

// Whether one of the 16 bytes at p needs an escape in JSON: below 0x20, from 0x7F up, a
// quote or a backslash.
bool AnyJsonEscape(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, kBlock);
  const auto escaped = (v < 0x20) | (v >= 0x7F) | (v == '"') | (v == '\\');
  uint64_t halves[2];
  std::memcpy(halves, &escaped, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Writes at at the JSON escapes of bytes[0, length), without quotes; returns their end.
// Sixteen plain bytes at a time into the caller's room: the messages of a text with a finding
// on every line are made here, and a byte at a time took a fifth of lint's time on such a text.
char* PutJsonBytes(char* at, const char* bytes, size_t length) {
  size_t i = 0;
  while (i < length) {
    if (length - i >= kBlock && !AnyJsonEscape(bytes + i)) {
      std::memcpy(at, bytes + i, kBlock);
      at += kBlock;
      i += kBlock;
      continue;
    }
    const auto b = static_cast<unsigned char>(bytes[i++]);
    if (const char e = ShortEscape(b); e != 0) {
      *at++ = '\\';
      *at++ = e;
    } else if (IsPlain(b)) {
      *at++ = static_cast<char>(b);
    } else {
      // A byte b is the code point U+00bb: a reader gets the stored bytes back by encoding
      // each code point of the string as one byte.
      const char code[] = {'\\', 'u', '0', '0', kHexDigits[b >> 4], kHexDigits[b & 0xF]};
      std::memcpy(at, code, sizeof code);
      at += sizeof code;
    }
  }
  return at;
}

}  // namespace

void WriteJsonString(std::FILE* out, const char* bytes) {
  constexpr size_t kPiece = 256;
  char escaped[JsonStringRoom(kPiece)];
  std::fputc('"', out);
  for (size_t n = std::strlen(bytes); n > 0;) {
    const size_t piece = n < kPiece ? n : kPiece;
    const char* end = PutJsonBytes(escaped, bytes, piece);
    std::fwrite(escaped, 1, static_cast<size_t>(end - escaped), out);
    bytes += piece;
    n -= piece;
  }
  std::fputc('"', out);
}

void AppendJsonString(std::string& out, const char* bytes) {
  const size_t length = std::strlen(bytes);
  const size_t was = out.size();
  out.resize(was + JsonStringRoom(length));
  char* end = PutJsonString(out.data() + was, bytes, length);
  out.resize(static_cast<size_t>(end - out.data()));
}

char* PutJsonString(char* at, const char* bytes, size_t length) {
  *at++ = '"';
  at = PutJsonBytes(at, bytes, length);
  *at++ = '"';
  return at;
}

}  // namespace orvcat::tools
