// The open buffers of the language server.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/buffer_encoding.h"
#include "lsp/catalog_view.h"
#include "lsp/lint_bridge.h"
#include "lsp/text_positions.h"

namespace orvcat::lsp {

// The most bytes one open buffer may hold; an edit past it is refused.
inline constexpr size_t kDocumentBytesMax = size_t{64} << 20;

// One open buffer: its bytes as the file will hold them, what lint says of them, and the
// catalog orvcat would build from them, made when first asked for.
struct Document {
  std::string uri;
  int64_t version;
  std::string bytes;
  LineIndex lines;
  TextCheck check;
  std::optional<CatalogView> catalog;
};

// One change of a buffer: the client's text that replaces range, or the whole buffer when
// there is no range.
struct TextChange {
  std::optional<Range> range;
  std::string_view text;
};

// The open buffers, by URI, in one encoding of bytes and one of positions.
class DocumentStore {
 public:
  void SetEncodings(BufferEncoding buffer, PositionEncoding units);
  BufferEncoding buffer() const { return buffer_; }
  PositionEncoding units() const { return units_; }

  // Opens (or opens again) uri with the client's text, and lints it. The text of one message
  // is far below kDocumentBytesMax.
  Document& Open(std::string_view uri, int64_t version, std::string_view text);
  // Applies change to an open buffer. False, and the buffer unchanged, when the result would
  // pass kDocumentBytesMax.
  bool Apply(Document& document, const TextChange& change);
  // Lints a buffer after its changes; its catalog is made anew when next asked for.
  void Recheck(Document& document);
  // The open buffer uri, or null.
  Document* Find(std::string_view uri);
  const Document* Find(std::string_view uri) const;
  // Forgets uri; false when it was not open.
  bool Close(std::string_view uri);
  // The catalog of an open buffer.
  const CatalogView& Catalog(Document& document);

  // The client's position of a byte offset of document, and back.
  Position PositionAt(const Document& document, int64_t offset) const;
  int64_t OffsetAt(const Document& document, Position position) const;

 private:
  BufferEncoding buffer_ = BufferEncoding::kUtf8;
  PositionEncoding units_ = PositionEncoding::kUtf16;
  std::map<std::string, std::unique_ptr<Document>, std::less<>> documents_;
};

}  // namespace orvcat::lsp
