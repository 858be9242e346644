// How a message names a byte that a reader does not see.
#pragma once

#include <cstdio>

namespace orvcat::lint {

// How a message names a byte IsUnseenByte holds: "a NUL byte (0x00)", "a control byte (0x1B)".
struct UnseenName {
  char text[32];
  explicit UnseenName(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\0') {
      std::snprintf(text, sizeof text, "a NUL byte (0x00)");
    } else if (c == '\f') {
      std::snprintf(text, sizeof text, "a form feed (0x0C)");
    } else if (u == 0x7F) {
      std::snprintf(text, sizeof text, "a DEL byte (0x7F)");
    } else {
      std::snprintf(text, sizeof text, "a control byte (0x%02X)", u);
    }
  }
};

}  // namespace orvcat::lint
