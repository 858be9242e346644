// The PC character set's screen symbols as Unicode and UTF-8.
#pragma once

#include <cstdint>

namespace orvcat {

// The screen symbol of one byte of the PC character set, as UTF-8.
struct Cp437Symbol {
  char bytes[4];   // UTF-8, not terminated
  uint8_t length;  // 1 to 3
};

// The Unicode code point of the symbol that the PC screen shows for byte.
uint32_t Cp437CodePoint(uint8_t byte);

// The UTF-8 form of Cp437CodePoint(byte); never a control character.
const Cp437Symbol& Cp437SymbolOf(uint8_t byte);

}  // namespace orvcat
