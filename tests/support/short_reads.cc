/*
 * Two wrappers shorten requests to an inner source; a third source copies from memory.
 */
#include "support/short_reads.h"

#include <algorithm>
#include <cstring>

namespace orvcat::testing {

long ShortReads::ReadAt(char* buffer, size_t capacity, int64_t offset) {
  size_t most = std::min(capacity, longest_);
  if (seed_ != 0 && most > 1) {
    // A cheap mix of offset and seed; any spread of lengths will do.
    uint64_t h = (static_cast<uint64_t>(offset) + seed_) * 0x9E3779B97F4A7C15u;
    h ^= h >> 29;
    // Adding 1 to a remainder of 0 to most - 1 rules out an empty read.
    most = 1 + static_cast<size_t>(h % most);
  }
  return inner_.ReadAt(buffer, most, offset);
}

long CutShort::ReadAt(char* buffer, size_t capacity, int64_t offset) {
  // Past the cut, cut_ - offset would be negative and wrap to a huge size_t.
  if (offset >= cut_) return 0;
  return inner_.ReadAt(buffer, std::min(capacity, static_cast<size_t>(cut_ - offset)), offset);
}

// An offset at the very end gives 0, one beyond it -1.
long StringSource::ReadAt(char* buffer, size_t capacity, int64_t offset) {
  const auto size = static_cast<int64_t>(text_.size());
  if (offset < 0 || offset > size) return -1;
  const size_t n = std::min(capacity, static_cast<size_t>(size - offset));
  std::memcpy(buffer, text_.data() + offset, n);
  return static_cast<long>(n);
}

}  // namespace orvcat::testing
