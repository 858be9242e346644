// The keys of one descriptor, read as they come through the key decoder.
#pragma once

#include "console/key.h"
#include "console/key_decoder.h"

namespace orvcat {

inline constexpr int kKeyInputCapacity = 256;
// A started Esc waits for the rest of its key until the next byte or the end of the input.
inline constexpr int kNoEscapeWait = -1;

// The keys of one descriptor: its bytes, read as they come, through the key decoder. Both
// console backends read their keys through one; they differ in the Esc wait and in what the
// end of the input means to them.
struct KeyReader {
  int fd;
  int escapeWaitMs;  // how long a started Esc waits for its next byte, or kNoEscapeWait
  KeyDecoder decoder;
  unsigned char input[kKeyInputCapacity];
  int begin;
  int end;
  bool ended;
  int wakeFd;  // a descriptor whose bytes each end a wait with kResizeKey, or -1
};

// Starts reader on fd with the decoder's rules (alt_combinations as in ResetKeyDecoder).
void OpenKeyReader(KeyReader& reader, int fd, int escape_wait_ms, bool alt_combinations);

// From now on a byte on wake_fd (a non-blocking pipe's reading end) ends a wait for a key:
// ReadNextKey takes the bytes there and returns kResizeKey; a started key goes on after it.
void WakeKeyReaderOn(KeyReader& reader, int wake_fd);

// Waits for the next key. A descriptor that has no byte yet is waited for, also when it was
// left non-blocking. Returns {0, kScanEndOfInput}, on every call, once the descriptor has
// ended: its end of file, or an error such as EIO from a terminal that went away.
Key ReadNextKey(KeyReader& reader);

}  // namespace orvcat
