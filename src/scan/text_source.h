// The seam a scan reads a text's raw bytes through.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvcat {

// Where a scan reads the raw bytes of a text from: a regular file, read at any offset, or a
// pipe or device, read in order.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // The length of a text that can be read at any offset; -1 for one read in order only.
  virtual int64_t Size() = 0;
  // Reads up to capacity bytes from offset into buffer. Returns the count read, 0 at the end
  // of the text, or a negative value when the read failed. When Size() is -1, offset is the
  // count read so far; otherwise several threads may call it at once.
  virtual long ReadAt(char* buffer, size_t capacity, int64_t offset) = 0;
};

}  // namespace orvcat
