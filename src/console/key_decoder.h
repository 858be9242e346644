// Turns the bytes of a terminal or a pipe into key presses.
#pragma once

#include "console/key.h"

namespace orvcat {

// Turns the bytes a terminal or a pipe sends into keys: 13 and 10 end a field, 8 and 127 are
// Backspace (8), Esc '[' or Esc 'O' and the rest of a cursor or function key sequence is one
// extended key, a lone Esc is the character 27, any other byte is itself. With Alt
// combinations (a terminal's rules) Esc followed by a byte that begins no key sequence (not
// '[', 'O' or another Esc) is one extended key, the Alt combination that a terminal sends so:
// neither byte is a character.
//
// The decoder holds no buffer, so any byte stream of any length is decoded without overrun.
// A byte that ends a lone Esc or cuts a sequence yields two keys (27 or the extended key, then
// the byte's own key); the second one waits in the decoder until TakePendingKey, the next
// FeedKeyByte or FlushKeyDecoder hands it out, so no key is ever lost or reordered.
struct KeyDecoder {
  int state;             // idle, after Esc, inside a CSI or an SS3 sequence
  int pending;           // a byte whose key is due next, or -1
  bool altCombinations;  // Esc and a byte that begins no sequence are one extended key
  int parameter;         // the first number of the sequence being read, or -1 past it
};

// Makes decoder idle with nothing waiting, decoding Alt combinations when asked.
void ResetKeyDecoder(KeyDecoder& decoder, bool alt_combinations = false);

// Feeds one byte. Returns true and sets key when a key is complete.
bool FeedKeyByte(KeyDecoder& decoder, unsigned char byte, Key* key);

// Hands out the key that a byte left waiting (see above). Returns true and sets key when
// there was one; call it before waiting for the next byte.
bool TakePendingKey(KeyDecoder& decoder, Key* key);

// True while the decoder holds a started Esc or sequence that only more bytes, a timeout or
// the end of input can finish (a terminal waits briefly here, then flushes).
bool KeyDecoderWaiting(const KeyDecoder& decoder);

// Ends what is pending because no byte followed in time or the input ended. Returns true
// and sets key when that completes a key (a waiting key first, else a lone Esc becomes 27,
// a cut sequence extended); call it until it returns false to drain the decoder.
bool FlushKeyDecoder(KeyDecoder& decoder, Key* key);

}  // namespace orvcat
