#include "scan/marker_name.h"

namespace orvcat {

void ReadMarkerName(const char* text, int length, char name[kNameStorage]) {
  // Index 3 is where the name begins; the third character is never looked at.
  int taken = 0;
  for (int i = 3; i < length && taken < kNameMax; ++i) {
    const char c = text[i];
    if (c == '|' || c == '\0') break;
    name[taken++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
  }
  name[taken] = '\0';
}

}  // namespace orvcat
