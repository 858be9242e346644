/*
 * Serves reads from a buffer in memory with a file's results: -1 for a negative offset, 0 at the
 * end.
 */
#include "lsp/memory_text.h"

#include <algorithm>
#include <cstring>

namespace orvcat::lsp {

int64_t MemoryText::Size() {
  return static_cast<int64_t>(bytes_.size());
}

long MemoryText::ReadAt(char* buffer, size_t capacity, int64_t offset) {
  if (offset < 0) return -1;
  const auto at = static_cast<size_t>(offset);
  if (at >= bytes_.size()) return 0;
  // Of 10 bytes, offset 6 with capacity 8 copies 4.
  const size_t n = std::min(capacity, bytes_.size() - at);
  std::memcpy(buffer, bytes_.data() + at, n);
  return static_cast<long>(n);
}

}  // namespace orvcat::lsp
