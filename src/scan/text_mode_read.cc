#include "scan/text_mode_read.h"

#include <algorithm>
#include <cstring>

namespace orvcat {

bool TakeTextModeRead(const char* raw, size_t avail, bool text_ends, char* text,
                      TextModeRead* read) {
  // Only a LF ends a read early; an LF just past 80 characters belongs to the read only when
  // the 80th is the CR in front of it.
  const auto* lf = static_cast<const char*>(std::memchr(raw, '\n', std::min(avail, kReadBytesMax)));
  const bool line_ended = lf != nullptr && (lf - raw < kReadLength || raw[kReadLength - 1] == '\r');
  size_t taken;
  size_t delivered;
  if (line_ended) {
    taken = static_cast<size_t>(lf - raw) + 1;
    delivered = (lf != raw && lf[-1] == '\r') ? taken - 1 : taken;
  } else {
    delivered = std::min<size_t>(avail, kReadLength);
    // A CR as the 80th character is ordinary only if the byte after it is known not to be LF.
    const bool whole = avail > kReadLength || text_ends ||
                       (delivered == kReadLength && raw[kReadLength - 1] != '\r');
    if (!whole) return false;
    taken = delivered;
  }
  std::memcpy(text, raw, delivered);
  if (line_ended) text[delivered - 1] = '\n';
  text[delivered] = '\0';
  read->taken = taken;
  read->length = static_cast<int>(delivered);
  return true;
}

long FindReadEndingAt(const char* raw, size_t n, size_t end, bool text_ends, char kind, size_t from,
                      char* text, TextModeRead* read) {
  for (size_t at = from; at + 1 < end; ++at) {
    if (raw[at] != kMarkerBar || raw[at + 1] != kind) continue;
    if (!TakeTextModeRead(raw + at, n - at, text_ends, text, read)) continue;
    if (read->taken == end - at) return static_cast<long>(at);
  }
  return -1;
}

}  // namespace orvcat
