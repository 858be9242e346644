#include "console/key_reader.h"

#include <poll.h>

#include <cerrno>

#include "base/fd_io.h"

namespace orvcat {
namespace {

constexpr int kWaitForEver = -1;

// False when nothing arrived within timeout_ms. True also when fd has ended or failed: the
// read that follows tells which.
bool WaitForByte(int fd, int timeout_ms) {
  pollfd ready{fd, POLLIN, 0};
  int n;
  do {
    n = poll(&ready, 1, timeout_ms);
  } while (n < 0 && errno == EINTR);
  return n != 0;
}

// Waits as WaitForByte does, also for the wake descriptor; true when that has bytes, which
// are taken. A signal that writes there interrupts the wait, so it is looked at again then.
bool WokenWhileWaiting(const KeyReader& reader, int timeout_ms) {
  pollfd ready[2] = {{reader.fd, POLLIN, 0}, {reader.wakeFd, POLLIN, 0}};
  int n;
  do {
    n = poll(ready, 2, timeout_ms);
  } while (n < 0 && errno == EINTR);
  if (n <= 0 || (ready[1].revents & POLLIN) == 0) return false;
  unsigned char drained[64];
  while (ReadRetrying(reader.wakeFd, drained, sizeof drained) > 0) {
  }
  return true;
}

// Reads the next bytes into the empty input. False when none came within timeout_ms or the
// descriptor ended (reader.ended is set then).
bool FillInput(KeyReader& reader, int timeout_ms) {
  if (timeout_ms != kWaitForEver && !WaitForByte(reader.fd, timeout_ms)) return false;
  for (;;) {
    const ssize_t n = ReadRetrying(reader.fd, reader.input, sizeof reader.input);
    if (n > 0) {
      reader.begin = 0;
      reader.end = static_cast<int>(n);
      return true;
    }
    // Another program may have left the descriptor non-blocking: no byte yet is no end.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitForByte(reader.fd, timeout_ms)) return false;
      continue;
    }
    reader.ended = true;
    return false;
  }
}

}  // namespace

void OpenKeyReader(KeyReader& reader, int fd, int escape_wait_ms, bool alt_combinations) {
  reader.fd = fd;
  reader.escapeWaitMs = escape_wait_ms;
  ResetKeyDecoder(reader.decoder, alt_combinations);
  reader.begin = 0;
  reader.end = 0;
  reader.ended = false;
  reader.wakeFd = -1;
}

void WakeKeyReaderOn(KeyReader& reader, int wake_fd) {
  reader.wakeFd = wake_fd;
}

Key ReadNextKey(KeyReader& reader) {
  Key key;
  if (TakePendingKey(reader.decoder, &key)) return key;
  while (!reader.ended) {
    while (reader.begin < reader.end) {
      if (FeedKeyByte(reader.decoder, reader.input[reader.begin++], &key)) return key;
    }
    const bool waiting = reader.escapeWaitMs != kNoEscapeWait && KeyDecoderWaiting(reader.decoder);
    if (reader.wakeFd >= 0 &&
        WokenWhileWaiting(reader, waiting ? reader.escapeWaitMs : kWaitForEver)) {
      return kResizeKey;
    }
    // Nothing within the Esc wait: the started key ends as it stands (a lone Esc is 27).
    if (!FillInput(reader, waiting ? reader.escapeWaitMs : kWaitForEver) && !reader.ended &&
        FlushKeyDecoder(reader.decoder, &key)) {
      return key;
    }
  }
  if (FlushKeyDecoder(reader.decoder, &key)) return key;
  return Key{0, kScanEndOfInput};
}

}  // namespace orvcat
