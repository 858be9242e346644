// A text held in memory, such as an editor's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/text_source.h"

namespace orvcat {

// A text held in memory, such as an editor's buffer: read at any offset. The bytes are not
// copied and must outlive it.
class MemoryText : public TextSource {
 public:
  MemoryText(const char* bytes, size_t size) : bytes_(bytes), size_(size) {}
  int64_t Size() override { return static_cast<int64_t>(size_); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override;

 private:
  const char* bytes_;
  size_t size_;
};

}  // namespace orvcat
