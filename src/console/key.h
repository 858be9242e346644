// One key press as the keyboard delivers it.
#pragma once

namespace orvcat {

// One key press, as the keyboard service delivers it.
struct Key {
  int code;  // character code 1 to 255; 0 for an extended key
  int scan;  // scan code; kScanEndOfInput when the input ran out
};

// The character code Backspace and Ctrl+H give.
inline constexpr int kBackspace = 8;

inline constexpr int kScanNone = 0;
inline constexpr int kScanExtended = 0x3B;     // any extended key (reported as F1's scan code)
inline constexpr int kScanEndOfInput = 0x100;  // not a key: the key input has ended

}  // namespace orvcat
