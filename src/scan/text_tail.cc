/*
 * Reads on block by block until a read gives nothing or fails, saving the opening characters
 * before the next block overwrites them.
 */
#include "scan/text_tail.h"

#include <cerrno>

namespace orvcat {

int TakeLineStart(const char* bytes, long n, char out[kReadLength + 1]) {
  int length = 0;
  for (long i = 0; i < n && length < kReadLength; ++i) {
    // Skips a CR only when its LF follows within bytes; a lone CR counts as a character.
    if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') continue;
    out[length++] = bytes[i];
    if (bytes[i] == '\n') break;
  }
  out[length] = '\0';
  return length;
}

TextTail ReadTail(char* buffer, size_t capacity, TextSource& text, int64_t offset) {
  TextTail tail{};
  // The byte after the 0x1A still stands on the 0x1A's line.
  bool at_line_start = false;
  // Both flags outlive a block, so a marker split between two reads still counts.
  bool after_bar = false;
  for (;;) {
    const long n = text.ReadAt(buffer, capacity, offset);
    if (n <= 0) {
      tail.failed = n < 0;
      tail.error = tail.failed ? errno : 0;
      return tail;
    }
    if (tail.bytesRead == 0) tail.firstLength = TakeLineStart(buffer, n, tail.first);
    offset += n;
    tail.bytesRead += n;
    for (long i = 0; i < n; ++i) {
      const char c = buffer[i];
      // Tested before the flags move on: LF, '|', kind letter counts at the letter.
      if (after_bar && IsKindLetter(c)) ++tail.markerLines;
      after_bar = at_line_start && c == '|';
      at_line_start = c == '\n';
    }
  }
}

}  // namespace orvcat
