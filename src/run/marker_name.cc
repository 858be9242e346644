/*
 * Reduces a marker line's read to its stored name in one pass, changing case for ASCII letters
 * alone, whatever the locale.
 */
#include "run/marker_name.h"

#include "scan/read_rules.h"

namespace orvcat {

void ReadMarkerName(const char* text, int length, char name[kNameStorage]) {
  int taken = 0;
  for (int i = kNameStart; i < length && taken < kNameMax; ++i) {
    const char c = text[i];
    if (c == kMarkerBar || c == '\0') break;
    name[taken++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
  }
  // At most 12 characters were taken, so the NUL fits in the 15 bytes.
  name[taken] = '\0';
}

}  // namespace orvcat
