#pragma once

#include "console/key.h"

namespace orvcat {

// Turns the bytes a terminal or a pipe sends into keys: 13 and 10 end a field, 8 and 127 are
// Backspace (8), Esc '[' or Esc 'O' and the rest of a cursor or function key sequence is one
// extended key, a lone Esc is the character 27, any other byte is itself.
struct KeyDecoder {
  int state;
  int pending;
};

void ResetKeyDecoder(KeyDecoder& decoder);

// Feeds one byte. Returns true and sets key when a key is complete.
bool FeedKeyByte(KeyDecoder& decoder, unsigned char byte, Key* key);

// Ends what is pending because no byte followed in time or the input ended. Returns true
// and sets key when that completes a key (a lone Esc becomes 27, a cut sequence extended).
bool FlushKeyDecoder(KeyDecoder& decoder, Key* key);

}  // namespace orvcat
