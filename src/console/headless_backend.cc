#include "console/headless_backend.h"

#include <unistd.h>

#include <cerrno>

namespace orvcat {

HeadlessBackend::HeadlessBackend(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  ResetKeyDecoder(decoder_);
}

DisplayInfo HeadlessBackend::Query() {
  return DisplayInfo{1, 0};
}

bool HeadlessBackend::Fits(int, int) {
  return true;
}

void HeadlessBackend::Show(const Window&) {}

bool HeadlessBackend::FillInput() {
  for (;;) {
    const ssize_t n = read(in_fd_, input_, sizeof input_);
    if (n > 0) {
      input_begin_ = 0;
      input_end_ = static_cast<int>(n);
      return true;
    }
    // A read error ends the keys just as the end of the input does.
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

Key HeadlessBackend::ReadKey() {
  Key key;
  if (TakePendingKey(decoder_, &key)) return key;
  for (;;) {
    while (input_begin_ < input_end_) {
      if (FeedKeyByte(decoder_, input_[input_begin_++], &key)) return key;
    }
    if (input_ended_ || !FillInput()) break;
  }
  input_ended_ = true;
  if (FlushKeyDecoder(decoder_, &key)) return key;
  return Key{0, kScanEndOfInput};
}

void HeadlessBackend::Bell() {}

void HeadlessBackend::PrintOut(const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t written = write(out_fd_, bytes, n);
    if (written < 0 && errno == EINTR) continue;
    // Nothing can be told about a standard output that refuses bytes; the print is dropped.
    if (written <= 0) return;
    bytes += written;
    n -= static_cast<size_t>(written);
  }
}

void HeadlessBackend::Restore() {}

}  // namespace orvcat
