/*
 * Copies stretches of a text in memory into the caller's buffer.
 */
#include "scan/memory_text.h"

#include <algorithm>
#include <cstring>

namespace orvcat {

long MemoryText::ReadAt(char* buffer, size_t capacity, int64_t offset) {
  if (offset < 0) return -1;
  const auto at = static_cast<size_t>(offset);
  // Without this, the unsigned size_ - at below could wrap around.
  if (at >= size_) return 0;
  const size_t n = std::min(capacity, size_ - at);
  std::memcpy(buffer, bytes_ + at, n);
  return static_cast<long>(n);
}

}  // namespace orvcat
