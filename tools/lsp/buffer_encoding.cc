/*
 * Turns the client's UTF-8 text into the bytes a file would hold, and such bytes back into
 * positions and printable text. Everything passes through a code point: DecodeUtf8 or
 * SingleByteCodePoint yields one, and EncodeBuffer, CharAt and AppendShown make of it a byte, a
 * width or shown text. The loops move on by the length the decoder reports, which is at least 1,
 * so malformed input cannot stall them. Nothing is kept between calls but the table of PC symbols,
 * made at its first use.
 */
#include "lsp/buffer_encoding.h"

#include <array>

#include "base/cp437.h"

namespace orvcat::lsp {
namespace {

// Lies above 0x10FFFF, the highest code point, so no decoded character can equal it.
constexpr uint32_t kNoCodePoint = 0xFFFFFFFF;

// The code point of the UTF-8 sequence at s[at] and its length; kNoCodePoint and length 1
// for a byte that begins no valid sequence.
uint32_t DecodeUtf8(std::string_view s, size_t at, int* length) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  *length = 1;
  if (b0 < 0x80) return b0;
  int n = 0;
  uint32_t cp = 0;
  // The smallest code point that needs n bytes. It exposes overlong forms: C0 80 decodes to 0,
  // which is below 0x80, and is refused.
  uint32_t least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, cp = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    return kNoCodePoint;
  }
  // A sequence cut off by the end of s is invalid; without this test the loop would read past the
  // end.
  if (at + static_cast<size_t>(n) > s.size()) return kNoCodePoint;
  for (int i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    if ((b & 0xC0) != 0x80) return kNoCodePoint;
    // Each further byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC,
    // the euro sign.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Surrogates are refused too, as they are no characters in UTF-8. On every failure length is
  // still 1, so the caller passes one byte and tries again at the next.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kNoCodePoint;
  *length = n;
  return cp;
}

int Utf8Length(uint32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  return cp < 0x10000 ? 3 : 4;
}

// The client's character for one byte of a single-byte buffer. An editor reads the ASCII
// bytes as themselves (a line feed ends a line; it is no PC symbol there).
uint32_t SingleByteCodePoint(unsigned char byte, BufferEncoding encoding) {
  if (byte < 0x80 || encoding == BufferEncoding::kLatin1) return byte;
  return Cp437CodePoint(byte);
}

// The PC symbols of the table orvcat shows bytes with, back to their bytes. The blank that
// byte 0 shows as stays a blank.
struct Cp437Entry {
  uint32_t codePoint;
  uint8_t byte;
};

std::array<Cp437Entry, 256> MakeCp437Entries() {
  std::array<Cp437Entry, 256> entries{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    entries[byte] = {b == 0 ? kNoCodePoint : Cp437CodePoint(byte), byte};
  }
  return entries;
}

int Cp437ByteOf(uint32_t cp) {
  // ASCII must not reach the table: a line feed stays byte 0x0A.
  if (cp < 0x80) return static_cast<int>(cp);
  static const std::array<Cp437Entry, 256> kEntries = MakeCp437Entries();
  for (const Cp437Entry& entry : kEntries) {
    if (entry.codePoint == cp) return entry.byte;
  }
  return -1;
}

char HexDigit(unsigned value) {
  return "0123456789abcdef"[value & 0xF];
}

void AppendEscaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      out += "\\x";
      out += HexDigit(byte >> 4);
      out += HexDigit(byte);
  }
}

// A backslash counts as not shown, since it would otherwise read as the start of an escape.
bool IsShownAsIs(uint32_t cp) {
  return cp >= 0x20 && cp != 0x7F && cp != '\\' && !(cp >= 0x80 && cp < 0xA0);
}

}  // namespace

// The names must match exactly, case included; on false, encoding is left untouched.
bool ParseBufferEncoding(std::string_view name, BufferEncoding* encoding) {
  if (name == "utf-8") {
    *encoding = BufferEncoding::kUtf8;
  } else if (name == "latin1") {
    *encoding = BufferEncoding::kLatin1;
  } else if (name == "cp437") {
    *encoding = BufferEncoding::kCp437;
  } else {
    return false;
  }
  return true;
}

// UTF-16 needs a surrogate pair from 0x10000 on: U+1F600 counts 2 units there and 4 in UTF-8.
int UnitsOf(uint32_t cp, PositionEncoding units) {
  if (units == PositionEncoding::kUtf8) return Utf8Length(cp);
  return cp >= 0x10000 ? 2 : 1;
}

std::string EncodeBuffer(std::string_view utf8, BufferEncoding encoding,
                         std::vector<Unsaveable>* unsaveable) {
  if (encoding == BufferEncoding::kUtf8) return std::string(utf8);
  std::string bytes;
  // Enough for the whole result: each step consumes at least one byte and adds exactly one.
  bytes.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    int length = 1;
    const uint32_t cp = DecodeUtf8(utf8, at, &length);
    at += static_cast<size_t>(length);
    int byte = -1;
    if (encoding == BufferEncoding::kLatin1) {
      // kNoCodePoint is above 0xFF, so a malformed byte gets -1 here as well.
      byte = cp <= 0xFF ? static_cast<int>(cp) : -1;
    } else if (cp != kNoCodePoint) {
      byte = Cp437ByteOf(cp);
    }
    // A malformed byte also becomes '?' but has no code point to report. The offset is taken
    // before the '?' is added and counts result bytes: for "é€" in Latin-1 the euro sign is
    // reported at 1, though it begins at byte 2 of utf8.
    if (byte < 0 && unsaveable != nullptr && cp != kNoCodePoint) {
      unsaveable->push_back({static_cast<int64_t>(bytes.size()), cp});
    }
    bytes += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return bytes;
}

// at must be less than bytes.size(). The two counts can differ: byte 0xE9 of a Latin-1 buffer is 1
// byte but 2 units when positions count UTF-8.
BufferChar CharAt(std::string_view bytes, size_t at, BufferEncoding buffer,
                  PositionEncoding position) {
  uint32_t cp;
  int length = 1;
  if (buffer == BufferEncoding::kUtf8) {
    cp = DecodeUtf8(bytes, at, &length);
    if (cp == kNoCodePoint) return {1, 1};
  } else {
    cp = SingleByteCodePoint(static_cast<unsigned char>(bytes[at]), buffer);
  }
  if (position == PositionEncoding::kUtf8) return {length, Utf8Length(cp)};
  return {length, cp >= 0x10000 ? 2 : 1};
}

void AppendShown(std::string& out, std::string_view bytes, BufferEncoding encoding) {
  for (size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    int length = 1;
    const uint32_t cp = encoding == BufferEncoding::kUtf8 ? DecodeUtf8(bytes, at, &length)
                                                          : SingleByteCodePoint(byte, encoding);
    if (cp == kNoCodePoint || !IsShownAsIs(cp)) {
      AppendEscaped(out, byte);
    } else if (encoding == BufferEncoding::kCp437 && byte >= 0x80) {
      const Cp437Symbol& symbol = Cp437SymbolOf(byte);
      out.append(symbol.bytes, symbol.length);
    } else if (encoding == BufferEncoding::kLatin1 && byte >= 0x80) {
      // Latin-1 bytes from 0x80 up are code points that take two UTF-8 bytes: 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      out.append(bytes.substr(at, static_cast<size_t>(length)));  // ASCII, or a UTF-8 sequence
    }
    at += static_cast<size_t>(length);
  }
}

}  // namespace orvcat::lsp
