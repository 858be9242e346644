// One key press as the keyboard delivers it.
#pragma once

namespace orvcat {

// Which extended key a terminal's sequence stands for, where a reader of keys tells them
// apart; the field input takes every extended key alike.
enum class KeyName : unsigned char {
  kOther,
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kLeft,
  kRight,
  kBackTab,  // Shift+Tab
};

// One key press, as the keyboard service delivers it.
struct Key {
  int code;                        // character code 1 to 255; 0 for an extended key
  int scan;                        // scan code; kScanEndOfInput when the input ran out
  KeyName name = KeyName::kOther;  // for an extended key: which one, where known
};

// The character code Backspace and Ctrl+H give.
inline constexpr int kBackspace = 8;

inline constexpr int kScanNone = 0;
inline constexpr int kScanExtended = 0x3B;     // any extended key (reported as F1's scan code)
inline constexpr int kScanEndOfInput = 0x100;  // not a key: the key input has ended
// Not a key: the screen changed its size. Its code, -1, carries no character, so a field
// input drops it.
inline constexpr int kScanResize = 0x101;
inline constexpr Key kResizeKey{-1, kScanResize};

}  // namespace orvcat
