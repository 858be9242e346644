#include "lsp/line_ends.h"

namespace orvcat::lsp {

bool ParseLineEnds(std::string_view name, LineEnds* ends) {
  if (name == "asBuffer") {
    *ends = LineEnds::kAsBuffer;
  } else if (name == "crlf") {
    *ends = LineEnds::kCrlf;
  } else if (name == "lf") {
    *ends = LineEnds::kLf;
  } else {
    return false;
  }
  return true;
}

std::string WithLineEnds(std::string_view text, LineEnds ends) {
  if (ends == LineEnds::kAsBuffer) return std::string(text);
  std::string out;
  out.reserve(ends == LineEnds::kCrlf ? text.size() + text.size() / 16 : text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const bool after_cr = at > 0 && text[at - 1] == '\r';
    if (c == '\n' && ends == LineEnds::kCrlf && !after_cr) out += '\r';
    if (c == '\r' && ends == LineEnds::kLf && at + 1 < text.size() && text[at + 1] == '\n') {
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace orvcat::lsp
