/*
 * Gathers output bytes in a fixed buffer and hands them to the stream in larger writes.
 */
#include "lint/finding_bytes.h"

#include <algorithm>
#include <cstring>

namespace orvcat::lint {

FindingBytes::FindingBytes(std::FILE* out, char* buffer, size_t size) : out_(out) {
  each_ = buffer == nullptr || size < kFindingBytesMin;
  if (each_) {
    own_.reset(new char[kFindingBytesMin]);
    buffer = own_.get();
    size = kFindingBytesMin;
  }
  start_ = buffer;
  size_ = size;
}

void FindingBytes::Put(const char* bytes, size_t n) {
  while (n > 0) {
    if (used_ == size_) Flush();
    // Splits what does not fit: with size_ 8192 and used_ 8000, 10000 bytes go in as 192, 8192 and
    // 1616, with two flushes between.
    const size_t piece = std::min(n, size_ - used_);
    std::memcpy(start_ + used_, bytes, piece);
    used_ += piece;
    bytes += piece;
    n -= piece;
  }
}

void FindingBytes::Flush() {
  // out is written by this one thread only.
  if (used_ > 0) fwrite_unlocked(start_, 1, used_, out_);
  used_ = 0;
}

}  // namespace orvcat::lint
