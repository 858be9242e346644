// Escapes names and file names so every byte stays visible in output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "run/item_record.h"

namespace orvcat::tools {

// Room for an escaped name: every byte as \xNN, and the NUL.
inline constexpr int kEscapedNameStorage = 4 * kNameMax + 1;

// Writes name (NUL-terminated, at most kNameMax bytes) into out so that every byte stays
// visible: \\ and \" for a backslash and a quote, \n \r \t, \xNN (two lower-case hex digits)
// for every other byte below 0x20 and from 0x7F up. Returns the length written.
int EscapeName(const char* name, char out[kEscapedNameStorage]);

// bytes (NUL-terminated, of any length, a file name) escaped as EscapeName escapes a name, but
// for well-formed UTF-8 of printable code points, which stays as it is: for human-readable
// output, where no byte of it can command a terminal or start a new line. The C1 controls,
// U+2028 and U+2029, the bidi marks, embeddings, overrides and isolates, the byte order mark
// and the noncharacters count as not printable: each of their bytes is escaped.
std::string EscapeFileName(const char* bytes);

// EscapeFileName of bytes between single quotes, as messages name a file: 'site/index.html'.
std::string QuotedFileName(const char* bytes);

// Writes bytes (NUL-terminated) as a quoted JSON string whose code points are the bytes:
// \" \\ \n \r \t, and \u00XX for every other byte below 0x20 and from 0x7F up, so the
// output is plain ASCII and therefore valid UTF-8.
void WriteJsonString(std::FILE* out, const char* bytes);

// Appends to out what WriteJsonString writes.
void AppendJsonString(std::string& out, const char* bytes);

// The most bytes PutJsonString writes for length bytes: each as \u00XX, and the quotes.
constexpr size_t JsonStringRoom(size_t length) {
  return 6 * length + 2;
}

// Writes at at what WriteJsonString writes for bytes[0, length), which holds no NUL, and
// returns the end of what it wrote: JsonStringRoom(length) bytes must be free there.
char* PutJsonString(char* at, const char* bytes, size_t length);

}  // namespace orvcat::tools
