/*
 * Holds the client's open buffers in a map by URI, in the form a save would write, and a running
 * sum of their sizes. Open, Apply and Replace weigh new content against what the other buffers
 * leave of the shared limit, and a refusal keeps the old content. Each of them also keeps the
 * position map in step with the bytes, since offsets are counted from both together.
 */
#include "lsp/document_store.h"

#include <algorithm>

#include "lsp/edit_merge.h"

namespace orvcat::lsp {
namespace {

// "64 MiB" for a whole count of MiB, else the bytes.
std::string SizeText(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  constexpr size_t kKiB = size_t{1} << 10;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  // Only exact multiples are shortened: 1572864 gives "1536 KiB", 1536 gives "1536 bytes".
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

DocumentStore::DocumentStore(const ServerLimits& limits) : limits_(limits) {}

// Documents already open are not converted and their position maps keep the encodings they were
// made with, so this belongs before the first Open.
void DocumentStore::SetEncodings(BufferEncoding buffer, PositionEncoding units) {
  buffer_ = buffer;
  units_ = units;
}

Document* DocumentStore::Open(std::string_view uri, int64_t version, std::string_view text,
                              std::string* refusal) {
  if (uri.size() > limits_.uriBytes) {
    *refusal = "the document's URI is longer than " + SizeText(limits_.uriBytes);
    return nullptr;
  }
  Document* open = Find(uri);
  std::vector<Unsaveable> unsaveable;
  // A document opened again keeps its own line ends; only a new one takes the store's.
  std::string bytes =
      SavedForm(text, open != nullptr ? open->lineEnds : lineEnds_, buffer_, &unsaveable);
  // Opening a known URI again adds no document, so it passes even when the store is full.
  if (open == nullptr && documents_.size() >= limits_.documents) {
    *refusal = std::to_string(limits_.documents) +
               " documents are open, the most the server keeps; close one first";
    return nullptr;
  }
  const size_t others = openBytes_ - (open != nullptr ? open->bytes.size() : 0);
  // The sizes are unsigned, so min stops the subtraction from wrapping: with a limit of 100 and
  // others at 120 the room is 0, not a huge number.
  if (bytes.size() > limits_.openBytes - std::min(others, limits_.openBytes)) {
    *refusal = "the open documents would pass " + SizeText(limits_.openBytes) +
               " together; close one first";
    return nullptr;
  }
  // Made whole before it is stored: an allocation that fails on the way leaves the store as
  // it was, never a document without its lines.
  PositionMap positions;
  positions.Reset(bytes, std::move(unsaveable), buffer_, units_, loneCrEndsLine_);
  if (open == nullptr) {
    auto fresh = std::make_unique<Document>();
    fresh->uri = std::string(uri);
    fresh->lineEnds = lineEnds_;
    std::string key(uri);
    open = documents_.emplace(std::move(key), std::move(fresh)).first->second.get();
  }
  // Counted after the emplace, which may throw, and before the move below empties bytes.
  openBytes_ = others + bytes.size();
  open->version = version;
  open->bytes = std::move(bytes);
  open->positions = std::move(positions);
  return open;
}

bool DocumentStore::Apply(Document& document, const std::vector<TextChange>& changes,
                          std::string* refusal) {
  refusal->clear();
  // The other buffers stay as they are while this one changes.
  const size_t others = openBytes_ - document.bytes.size();
  MergeStop stop = MergeStop::kMerged;
  try {
    // The room is for the whole buffer, not its growth: with a limit of 100, others at 50 and this
    // one at 30, it may reach 50.
    stop = MergeChanges(document, changes, kDocumentBytesMax,
                        limits_.openBytes - std::min(others, limits_.openBytes));
  } catch (...) {
    // The count stays true to the bytes held, whatever the merge left of them.
    openBytes_ = others + document.bytes.size();
    throw;
  }
  openBytes_ = others + document.bytes.size();
  switch (stop) {
    case MergeStop::kMerged:
      return true;
    case MergeStop::kBytesMax:
      *refusal = "the buffer would pass 64 MiB";
      break;
    case MergeStop::kOpenRoom:
      *refusal = "the open documents would pass " + SizeText(limits_.openBytes) + " together";
      break;
  }
  return false;
}

bool DocumentStore::Replace(Document& document, std::string bytes, std::string* refusal) {
  if (bytes.size() > kDocumentBytesMax) {
    *refusal = "the buffer would pass 64 MiB";
    return false;
  }
  const size_t others = openBytes_ - document.bytes.size();
  if (bytes.size() > limits_.openBytes - std::min(others, limits_.openBytes)) {
    *refusal = "the open documents would pass " + SizeText(limits_.openBytes) + " together";
    return false;
  }
  openBytes_ = openBytes_ - document.bytes.size() + bytes.size();
  // Reindex compares the old bytes with the new, so it must run before the move.
  document.positions.Reindex(document.bytes, bytes);
  document.bytes = std::move(bytes);
  return true;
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
  // The size must be read before erase, which destroys the document and leaves pointers to it
  // dangling.
  openBytes_ -= at->second->bytes.size();
  documents_.erase(at);
  return true;
}

Document* DocumentStore::Rename(std::string_view from, std::string_view to) {
  // Renaming a document to its own URI also gives null, since that URI is open.
  if (to.size() > limits_.uriBytes || Find(to) != nullptr) return nullptr;
  const auto at = documents_.find(from);
  if (at == documents_.end()) return nullptr;
  // A map's key can change only in an extracted node; the Document stays at its address, so
  // pointers to it remain valid.
  auto node = documents_.extract(at);
  node.key() = std::string(to);
  Document* document = node.mapped().get();
  document->uri = std::string(to);
  documents_.insert(std::move(node));
  return document;
}

std::vector<Document*> DocumentStore::Documents() {
  std::vector<Document*> all;
  all.reserve(documents_.size());
  for (auto& [uri, document] : documents_) all.push_back(document.get());
  return all;
}

}  // namespace orvcat::lsp
