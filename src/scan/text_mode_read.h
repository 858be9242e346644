// One read of a DOS text-mode stream.
#pragma once

#include <cstddef>

#include "scan/read_rules.h"

namespace orvcat {

// One read of a DOS text-mode stream: at most kReadLength characters, ended early by a line end.
struct TextModeRead {
  size_t taken;  // raw bytes the read consumes
  int length;    // characters delivered, CR LF given as one LF
};

// Reads from raw, of which avail bytes are known, into text (kReadLength + 1 bytes, NUL-ended);
// text_ends: no byte follows the known ones. False: the read needs a byte past avail.
bool TakeTextModeRead(const char* raw, size_t avail, bool text_ends, char* text,
                      TextModeRead* read);

// The first index of raw, from from on, where a read begins with '|' and kind and takes every
// raw byte up to end, exactly; raw holds n bytes from there on (text_ends: none follows them).
// Gives the read in text and *read. -1: no read of raw ends at end so.
long FindReadEndingAt(const char* raw, size_t n, size_t end, bool text_ends, char kind, size_t from,
                      char* text, TextModeRead* read);

}  // namespace orvcat
