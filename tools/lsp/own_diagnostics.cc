/*
 * Gathers what the server itself has found about a document into one array of LSP diagnostics. The
 * unsaveable characters come from the document's position map, the other findings from the two
 * lists the document keeps, and nothing here changes the document. A document without findings
 * gives an empty array, not null.
 */
#include "lsp/own_diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "lsp/read_spans.h"

namespace orvcat::lsp {
namespace {

// A finding names only a line, so its range is the read that begins at the line's column 1.
void AppendAll(Json& out, const Document& document, const std::vector<OwnFinding>& findings) {
  for (const OwnFinding& finding : findings) {
    const int64_t start = OffsetOfPlace(document, finding.line, 1);
    Json diagnostic = {{"range", RangeJson(RangeOf(document, ReadSpan(document.bytes, start)))},
                       {"severity", finding.severity},
                       {"code", finding.code},
                       {"source", kOwnSource},
                       {"message", finding.message}};
    out.push_back(std::move(diagnostic));
  }
}

// At most this many characters the encoding cannot hold are said, one diagnostic each.
constexpr size_t kUnsaveableShownMax = 100;

const char* EncodingLabel(BufferEncoding encoding) {
  return encoding == BufferEncoding::kLatin1 ? "latin1" : "cp437";
}

// Pads to four hex digits and lets longer values grow: U+00E9, U+1F600. Even eight digits fit in
// the 16 bytes.
std::string CodePointText(uint32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

void AppendUnsaveable(Json& out, const Document& document) {
  const size_t shown = std::min(document.positions.unsaveable().size(), kUnsaveableShownMax);
  for (size_t i = 0; i < shown; ++i) {
    const Unsaveable& u = document.positions.unsaveable()[i];
    // The character is a single '?' byte in the buffer, hence offset + 1, but PositionAt widens it
    // to the client's count: with UTF-16 units, U+1F600 at byte 3 of the first line, after three
    // ASCII characters, gives characters 3 to 5.
    const Range range{document.PositionAt(u.offset), document.PositionAt(u.offset + 1)};
    out.push_back({{"range", RangeJson(range)},
                   {"severity", kOwnWarning},
                   {"code", "unsaveable-character"},
                   {"source", kOwnSource},
                   {"message", CodePointText(u.codePoint) + " cannot be saved in " +
                                   EncodingLabel(document.positions.buffer()) +
                                   ": the editor will not write it as it stands (Neovim "
                                   "refuses with E513, Emacs asks for another coding system); "
                                   "replace it (counted here as one byte, '?')"}});
  }
}

}  // namespace

Json OwnDiagnostics(const Document& document) {
  Json out = Json::array();
  AppendUnsaveable(out, document);
  AppendAll(out, document, document.savedFindings);
  AppendAll(out, document, document.catalogFindings);
  return out;
}

}  // namespace orvcat::lsp
