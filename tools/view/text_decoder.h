// A help text's bytes as characters: cp437 by the PC's table, latin1, or UTF-8 cut anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "view/view_options.h"

namespace orvcat::view {

// What stands for a byte or a sequence that is no character of its encoding.
inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Appends cp to out as UTF-8.
void PutUtf8(uint32_t cp, std::string& out);

// cp as a reader is shown it: a line feed (and a tab, with keep_tab) stays; every other control
// character is its byte's PC screen symbol, so that no byte commands a terminal or opens
// anything; C1 controls, surrogates and non-characters are the replacement character.
uint32_t ShownCharacter(uint32_t cp, bool keep_tab);

// Turns bytes written in an encoding into characters, a piece at a time: a UTF-8 character
// may be cut between two pieces. An overlong or broken UTF-8 sequence is one replacement
// character.
class TextDecoder {
 public:
  explicit TextDecoder(TextEncoding encoding) : encoding_(encoding) {}
  // Appends the characters of bytes[0..n) to out.
  void Decode(const char* bytes, size_t n, std::u32string& out);
  // Ends the text: a character left unfinished is a replacement character.
  void Finish(std::u32string& out);

 private:
  TextEncoding encoding_;
  unsigned char pending_[4] = {};
  int pendingCount_ = 0;
  int pendingNeed_ = 0;
  uint32_t pendingMin_ = 0;
};

// The character byte stands for in a one-byte encoding (cp437 or latin1).
uint32_t CharacterOfByte(uint8_t byte, TextEncoding encoding);

}  // namespace orvcat::view
