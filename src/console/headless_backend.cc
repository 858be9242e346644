#include "console/headless_backend.h"

#include "console/fd_io.h"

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
  const ssize_t n = ReadRetrying(in_fd_, input_, sizeof input_);
  // A read error ends the keys just as the end of the input does.
  if (n <= 0) return false;
  input_begin_ = 0;
  input_end_ = static_cast<int>(n);
  return true;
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
  // Nothing can be told about a standard output that refuses bytes; the print is dropped.
  WriteAll(out_fd_, bytes, n);
}

void HeadlessBackend::Restore() {}

}  // namespace orvcat
