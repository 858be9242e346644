// Bytes of a help text or a name as HTML text: UTF-8, escaped so that no byte opens markup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "view/text_decoder.h"
#include "view/view_options.h"

namespace orvcat::view {

// Turns bytes written in encoding into escaped UTF-8, a piece at a time: a character of a
// UTF-8 text may be cut between two pieces. A line feed stays a line feed; every other
// control byte shows as its PC screen symbol, and bytes that are no character of the encoding
// as U+FFFD.
class HtmlText {
 public:
  explicit HtmlText(TextEncoding encoding);
  // Appends the escaped form of bytes[0..n) to out.
  void Append(const char* bytes, size_t n, std::string& out);
  // Ends the text: a character left unfinished shows as U+FFFD.
  void Finish(std::string& out);

 private:
  // Puts the characters decoded so far, escaped, and lets them go.
  void PutCharacters(std::string& out);

  TextEncoding encoding_;
  TextDecoder decoder_;
  std::u32string characters_;
  // cp437 and latin1: the escaped form of each byte, "&quot;" the longest.
  struct ByteForm {
    char bytes[8];
    uint8_t length;
  };
  // Forms the escaped form of byte into table_; each byte's the first time it is met, so that
  // a short name costs only its own bytes.
  const ByteForm& FormOf(uint8_t byte);
  ByteForm table_[256] = {};  // length 0: not formed yet
};

// bytes (a name, NUL-ended) as escaped HTML text in encoding.
std::string HtmlOfName(const char* bytes, TextEncoding encoding);

}  // namespace orvcat::view
