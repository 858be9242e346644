#include "console/symbol_output.h"

#include <cstdint>
#include <cstring>

#include "base/cp437.h"
#include "base/fd_io.h"

namespace orvcat {
namespace {

// A symbol takes at most 3 bytes; a print is a message of a few dozen bytes.
constexpr size_t kChunkBytes = 256;

}  // namespace

bool WriteScreenSymbols(int fd, const char* bytes, size_t n) {
  char chunk[kChunkBytes];
  size_t used = 0;
  for (size_t i = 0; i < n; ++i) {
    if (used + sizeof(Cp437Symbol::bytes) > sizeof chunk) {
      if (!WriteAll(fd, chunk, used)) return false;
      used = 0;
    }
    if (bytes[i] == '\n') {
      chunk[used++] = '\n';
      continue;
    }
    const Cp437Symbol& symbol = Cp437SymbolOf(static_cast<uint8_t>(bytes[i]));
    std::memcpy(chunk + used, symbol.bytes, symbol.length);
    used += symbol.length;
  }
  return WriteAll(fd, chunk, used);
}

}  // namespace orvcat
