// Writes bytes as the PC screen shows them, so no byte commands a terminal.
#pragma once

#include <cstddef>

namespace orvcat {

// Writes bytes to fd as a PC screen shows them: every byte but the line feed as the UTF-8 of
// its screen symbol, so that no byte can command a terminal; a line feed stays a line feed,
// as it moves to the next row on the screen. False: fd refused them.
bool WriteScreenSymbols(int fd, const char* bytes, size_t n);

}  // namespace orvcat
