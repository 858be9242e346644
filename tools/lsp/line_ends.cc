#include "lsp/line_ends.h"

#include <algorithm>

namespace orvcat::lsp {

bool ParseLineEnds(std::string_view name, LineEnds* ends) {
  if (name == "asBuffer") {
    *ends = LineEnds::kAsBuffer;
  } else if (name == "crlf") {
    *ends = LineEnds::kCrlf;
  } else if (name == "lf") {
    *ends = LineEnds::kLf;
  } else {
    // An unknown name leaves ends untouched.
    return false;
  }
  return true;
}

int SavedCrs(LineEnds ends, int client_crs) {
  switch (ends) {
    case LineEnds::kAsBuffer:
      break;
    case LineEnds::kCrlf:
      return client_crs + 1;
    case LineEnds::kLf:
      return std::max(client_crs - 1, 0);
  }
  return client_crs;
}

int ClientCrs(LineEnds ends, int saved_crs) {
  switch (ends) {
    case LineEnds::kAsBuffer:
      break;
    case LineEnds::kCrlf:
      return std::max(saved_crs - 1, 0);
    case LineEnds::kLf:
      return saved_crs + 1;
  }
  return saved_crs;
}

std::string WithLineEnds(std::string_view text, LineEnds ends) {
  if (ends == LineEnds::kAsBuffer) return std::string(text);
  std::string out;
  out.reserve(ends == LineEnds::kCrlf ? text.size() + text.size() / 16 : text.size());
  // A piece's CRs are kept as they come; only the one each rule adds or drops moves, so a CR
  // typed before a line feed stays one more in the file too (Emacs' dos coding writes "x\r"
  // and a line end as "x\r\r\n").
  for (const char c : text) {
    if (c == '\n') {
      if (ends == LineEnds::kCrlf) {
        out += '\r';
      } else if (!out.empty() && out.back() == '\r') {
        out.pop_back();
      }
    }
    out += c;
  }
  return out;
}

std::string RemakeLineEnds(std::string_view bytes, LineEnds from, LineEnds to) {
  if (from == to) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  size_t at = 0;
  for (size_t lf; (lf = bytes.find('\n', at)) != std::string_view::npos; at = lf + 1) {
    size_t content_end = lf;
    while (content_end > at && bytes[content_end - 1] == '\r') --content_end;
    out.append(bytes.substr(at, content_end - at));
    const int crs = SavedCrs(to, ClientCrs(from, static_cast<int>(lf - content_end)));
    out.append(static_cast<size_t>(crs), '\r');
    out += '\n';
  }
  out.append(bytes.substr(at));
  return out;
}

std::string SavedForm(std::string_view text, LineEnds ends, BufferEncoding encoding,
                      std::vector<Unsaveable>* unsaveable) {
  // Most clients send the line ends they save: then the text is encoded as it comes, with no
  // copy of it on the way.
  if (ends == LineEnds::kAsBuffer) return EncodeBuffer(text, encoding, unsaveable);
  return EncodeBuffer(WithLineEnds(text, ends), encoding, unsaveable);
}

}  // namespace orvcat::lsp
