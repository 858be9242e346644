// The line ends the server counts a buffer's bytes with, when they differ from the client's.
#pragma once

#include <string>
#include <string_view>

namespace orvcat::lsp {

// How the bytes the server keeps end their lines, beside the text the client sends.
enum class LineEnds {
  kAsBuffer,  // as the client's text has them
  kCrlf,      // every line feed the client sends stands after a carriage return
  kLf,        // a carriage return the client sends before a line feed is dropped
};

// The setting named "asBuffer", "crlf" or "lf". False for any other name.
bool ParseLineEnds(std::string_view name, LineEnds* ends);

// text, a piece of the client's buffer, with its line ends made ends. A line feed that
// already follows a carriage return, and a lone carriage return, stay as they are.
std::string WithLineEnds(std::string_view text, LineEnds ends);

}  // namespace orvcat::lsp
