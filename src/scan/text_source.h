#pragma once

#include <cstddef>

namespace orvcat {

// Where the catalog run reads the raw bytes of a text file from.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // Reads up to capacity bytes into buffer. Returns the count read, 0 at the end of the
  // file, or a negative value when the read failed.
  virtual long Read(char* buffer, size_t capacity) = 0;
  // The descriptor of the open text when the scan may map it into memory instead of reading
  // it: a file opened for reading from its start. -1 (the default): the text must be read.
  virtual int MapDescriptor() { return -1; }
};

}  // namespace orvcat
