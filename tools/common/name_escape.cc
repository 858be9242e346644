#include "common/name_escape.h"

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
  for (const char* p = bytes; *p != '\0'; ++p) {
    out.append(escaped, static_cast<size_t>(EscapeByte(static_cast<unsigned char>(*p), escaped)));
  }
  return out;
}

void WriteJsonString(std::FILE* out, const char* bytes) {
  std::fputc('"', out);
  for (const char* p = bytes; *p != '\0'; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (const char e = ShortEscape(b); e != 0) {
      std::fputc('\\', out);
      std::fputc(e, out);
    } else if (IsPlain(b)) {
      std::fputc(b, out);
    } else {
      // A byte b is the code point U+00bb: a reader gets the stored bytes back by encoding
      // each code point of the string as one byte.
      std::fprintf(out, "\\u00%c%c", kHexDigits[b >> 4], kHexDigits[b & 0xF]);
    }
  }
  std::fputc('"', out);
}

}  // namespace orvcat::tools
