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

}  // namespace

int EscapeName(const char* name, char out[kEscapedNameStorage]) {
  int n = 0;
  // The bound keeps a name that lost its NUL from running past the record.
  for (int i = 0; i < kNameMax && name[i] != '\0'; ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (const char e = ShortEscape(b); e != 0) {
      out[n++] = '\\';
      out[n++] = e;
    } else if (IsPlain(b)) {
      out[n++] = static_cast<char>(b);
    } else {
      out[n++] = '\\';
      out[n++] = 'x';
      out[n++] = kHexDigits[b >> 4];
      out[n++] = kHexDigits[b & 0xF];
    }
  }
  out[n] = '\0';
  return n;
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
