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

}  // namespace orvcat
