// What lies behind the 0x1A byte that ends a text, read as a reader who does not see it would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/read_rules.h"
#include "scan/text_source.h"

namespace orvcat {

// What lies behind a 0x1A byte that ended a text.
struct TextTail {
  int64_t markerLines;  // lines that begin with '|' and a kind letter
  bool failed;          // a read failed before the end: the counts are of bytesRead only
  int error;            // errno of the failure
  int64_t bytesRead;
  // The characters right after the 0x1A up to their line's end, at most kReadLength, CR LF
  // given as LF, as a read would deliver them were the 0x1A not there.
  char first[kReadLength + 1];
  int firstLength;
};

// The characters of bytes[0..n) up to the end of their first line, at most kReadLength, CR LF
// given as LF, as a read delivers them, ended by a NUL in out; returns their count.
int TakeLineStart(const char* bytes, long n, char out[kReadLength + 1]);

// Looks through the raw bytes of text from offset to its end through buffer, capacity bytes;
// text must be read at any offset, as a regular file is.
TextTail ReadTail(char* buffer, size_t capacity, TextSource& text, int64_t offset);

}  // namespace orvcat
