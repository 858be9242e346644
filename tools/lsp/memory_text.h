#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan/text_source.h"

namespace orvcat::lsp {

// The bytes of an editor's buffer as a text read at any offset, as a regular file is. The
// bytes must outlive it and stay unchanged while it is read; several threads may read it.
class MemoryText : public TextSource {
 public:
  explicit MemoryText(std::string_view bytes) : bytes_(bytes) {}
  int64_t Size() override;
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override;

 private:
  std::string_view bytes_;
};

}  // namespace orvcat::lsp
