#include "lsp/document_store.h"

namespace orvcat::lsp {

DocumentStore::DocumentStore() : engines_(std::make_unique<EngineStorage>()) {}

void DocumentStore::SetEncodings(BufferEncoding buffer, PositionEncoding units) {
  buffer_ = buffer;
  units_ = units;
}

Document& DocumentStore::Open(std::string_view uri, int64_t version, std::string_view text) {
  auto [at, fresh] = documents_.try_emplace(std::string(uri));
  if (fresh) {
    at->second = std::make_unique<Document>();
    at->second->lineEnds = lineEnds_;
  }
  Document& document = *at->second;
  document.uri = std::string(uri);
  document.version = version;
  document.bytes = EncodeBuffer(WithLineEnds(text, document.lineEnds), buffer_);
  document.lines = IndexLines(document.bytes);
  Recheck(document);
  return document;
}

bool DocumentStore::Apply(Document& document, const TextChange& change) {
  std::string replacement = EncodeBuffer(WithLineEnds(change.text, document.lineEnds), buffer_);
  if (!change.range) {
    if (replacement.size() > kDocumentBytesMax) return false;
    document.bytes = std::move(replacement);
  } else {
    int64_t start = OffsetAt(document, change.range->start);
    int64_t end = OffsetAt(document, change.range->end);
    if (end < start) std::swap(start, end);
    const auto removed = static_cast<size_t>(end - start);
    if (document.bytes.size() - removed + replacement.size() > kDocumentBytesMax) return false;
    document.bytes.replace(static_cast<size_t>(start), removed, replacement);
  }
  // The next change of the same message counts its positions in the changed buffer.
  document.lines = IndexLines(document.bytes);
  return true;
}

void DocumentStore::Replace(Document& document, std::string bytes) {
  document.bytes = std::move(bytes);
  document.lines = IndexLines(document.bytes);
  Recheck(document);
}

void DocumentStore::Recheck(Document& document) {
  document.check = CheckText(document.bytes, engines_->lint);
  document.catalog.reset();
}

Document* DocumentStore::Find(std::string_view uri) {
  const auto at = documents_.find(uri);
  return at == documents_.end() ? nullptr : at->second.get();
}

const Document* DocumentStore::Find(std::string_view uri) const {
  const auto at = documents_.find(uri);
  return at == documents_.end() ? nullptr : at->second.get();
}

bool DocumentStore::Close(std::string_view uri) {
  const auto at = documents_.find(uri);
  if (at == documents_.end()) return false;
  documents_.erase(at);
  return true;
}

const CatalogView& DocumentStore::Catalog(Document& document) {
  if (!document.catalog) document.catalog = ViewCatalog(document.bytes, engines_->run);
  return *document.catalog;
}

Position DocumentStore::PositionAt(const Document& document, int64_t offset) const {
  return PositionOf(document.lines, document.bytes, offset, buffer_, units_);
}

int64_t DocumentStore::OffsetAt(const Document& document, Position position) const {
  return OffsetOf(document.lines, document.bytes, position, buffer_, units_);
}

}  // namespace orvcat::lsp
