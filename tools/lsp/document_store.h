// The open buffers of the language server: their bytes, versions and the limits they keep.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/buffer_encoding.h"
#include "lsp/catalog_view.h"
#include "lsp/line_ends.h"
#include "lsp/lint_bridge.h"
#include "lsp/own_findings.h"
#include "lsp/position_map.h"
#include "lsp/server_limits.h"
#include "lsp/text_positions.h"

namespace orvcat::lsp {

// The most bytes one open buffer may hold; an edit past it is refused.
inline constexpr size_t kDocumentBytesMax = size_t{64} << 20;

// One open buffer: its bytes as the file will hold them, how the client's positions map to
// them, what lint says of them, and the catalog orvcat would build from them, made when first
// asked for.
struct Document {
  std::string uri;
  int64_t version;
  std::string bytes;
  PositionMap positions;  // of bytes, told of every change to them
  TextCheck check;
  std::optional<CatalogView> catalog;
  LineEnds lineEnds = LineEnds::kAsBuffer;  // the line ends the client's text is given
  int64_t otherLineEnds = 0;  // lines the saved file ended otherwise than lineEnds gives
  std::string savedNote;      // how the offsets relate to the saved file, or ""
  std::vector<OwnFinding> savedFindings;    // what differs from the saved file
  std::vector<OwnFinding> catalogFindings;  // what the catalog on the disk misleads about

  // The client's position of a byte offset, and back, as PositionMap counts them.
  Position PositionAt(int64_t offset) const { return positions.PositionAt(bytes, offset); }
  int64_t OffsetAt(Position position) const { return positions.OffsetAt(bytes, position); }
};

// One change of a buffer: the client's text that replaces range, or the whole buffer when
// there is no range.
struct TextChange {
  std::optional<Range> range;
  std::string_view text;
};

// The open buffers, by URI, in one encoding of bytes and one of positions, within the
// server's limits. A buffer's findings and catalog are made apart (BufferEngines): a buffer
// opened, changed or replaced here is linted by the caller before it is shown.
class DocumentStore {
 public:
  explicit DocumentStore(const ServerLimits& limits = {});
  void SetEncodings(BufferEncoding buffer, PositionEncoding units);
  BufferEncoding buffer() const { return buffer_; }
  PositionEncoding units() const { return units_; }

  // Opens (or opens again) uri with the client's text. Null, with refusal saying why, when
  // the buffer would pass the limits of open buffers; the text of one message is far below
  // kDocumentBytesMax.
  Document* Open(std::string_view uri, int64_t version, std::string_view text,
                 std::string* refusal);
  // Applies changes in order, all or none. False, the buffer as it was and refusal saying why,
  // when one would take it past kDocumentBytesMax or the open buffers past their limit.
  bool Apply(Document& document, const std::vector<TextChange>& changes, std::string* refusal);
  // The line ends a document without a setting of its own is given.
  void SetLineEnds(LineEnds ends) { lineEnds_ = ends; }
  // Whether the client ends a line at a CR without a LF after it, as LSP says; Neovim and
  // Emacs do not. Set before the first open.
  void SetLoneCrEndsLine(bool ends) { loneCrEndsLine_ = ends; }
  // Puts bytes, already in the saved form, in place of document's. False, the buffer as it was
  // and refusal saying why, when they would pass kDocumentBytesMax or the open buffers' limit.
  bool Replace(Document& document, std::string bytes, std::string* refusal);
  // The open buffer uri, or null.
  Document* Find(std::string_view uri);
  const Document* Find(std::string_view uri) const;
  // Forgets uri; false when it was not open.
  bool Close(std::string_view uri);
  // The document open as from, kept from now on as to (its bytes, version and line ends with
  // it), as when the editor saved it under another name. Null when from is not open, to is,
  // or to is longer than the limits let a URI be.
  Document* Rename(std::string_view from, std::string_view to);
  // Every open buffer, in the order of their URIs.
  std::vector<Document*> Documents();

 private:
  ServerLimits limits_;
  size_t openBytes_ = 0;  // of every open buffer
  BufferEncoding buffer_ = BufferEncoding::kUtf8;
  PositionEncoding units_ = PositionEncoding::kUtf16;
  LineEnds lineEnds_ = LineEnds::kAsBuffer;
  bool loneCrEndsLine_ = true;
  std::map<std::string, std::unique_ptr<Document>, std::less<>> documents_;
};

}  // namespace orvcat::lsp
