#include "scan/read_walk.h"

#include <cstring>

namespace orvcat {

ReadWalk::ReadWalk(TextSource& text, int64_t from, size_t fetch, WalkEnd ends)
    : file_(text),
      fetch_(fetch < kReadBytesMax  ? kReadBytesMax
             : fetch > kBufferBytes ? kBufferBytes
                                    : fetch),
      ends_(ends),
      position_(from),
      fileAt_(from) {}

void ReadWalk::Refill() {
  // A read needs at most kReadBytesMax bytes to be told; keep what is left and fetch more.
  std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  while (!ended_ && end_ < kReadBytesMax) {
    const size_t room = sizeof buffer_ - end_;
    const long n = file_.ReadAt(buffer_ + end_, room < fetch_ ? room : fetch_, fileAt_);
    if (n <= 0) {
      failed_ = n < 0;
      ended_ = true;
      break;
    }
    const auto* mark = ends_ == WalkEnd::kAtMark
                           ? static_cast<const char*>(std::memchr(buffer_ + end_, kEndOfText, n))
                           : nullptr;
    if (mark != nullptr) {
      end_ = static_cast<size_t>(mark - buffer_);
      endedByMark_ = true;
      ended_ = true;
      break;
    }
    end_ += static_cast<size_t>(n);
    fileAt_ += n;
    // A walk that goes on is a long one: fetch more at a time.
    fetch_ = fetch_ * 2 < kBufferBytes ? fetch_ * 2 : kBufferBytes;
  }
}

bool ReadWalk::Next() {
  if (end_ - begin_ < kReadBytesMax) Refill();
  if (begin_ == end_) return false;
  TakeTextModeRead(buffer_ + begin_, end_ - begin_, ended_, text_, &read_);
  begin_ += read_.taken;
  position_ += static_cast<int64_t>(read_.taken);
  return true;
}

}  // namespace orvcat
