#include "lsp/saved_takeover.h"

#include <cstring>

#include "lsp/saved_compare.h"
#include "lsp/saved_file.h"

namespace orvcat::lsp {
namespace {

std::string Unread(const SavedFile& saved) {
  switch (saved.status) {
    case SavedStatus::kRead:
      break;
    case SavedStatus::kNoPath:
      return "the URI names no local file";
    case SavedStatus::kMissing:
      return "nothing stands at its path";
    case SavedStatus::kNotRegular:
      return "it is no regular file (a FIFO, a device or a directory)";
    case SavedStatus::kTooLarge:
      return "it is larger than 64 MiB";
    case SavedStatus::kCantRead:
      return std::strerror(saved.error);
  }
  return "";
}

}  // namespace

TakeOverResult TakeOver(DocumentStore& store, std::string_view uri,
                        std::optional<std::string_view> text) {
  TakeOverResult result;
  const SavedFile saved = ReadSavedFile(uri, kDocumentBytesMax);
  if (saved.status == SavedStatus::kRead) {
    // Neither Neovim nor eglot tells the server of a save under a new name but by the
    // didSave of that name: the buffer saved is the open document the file holds. Two that
    // hold it alike cannot be told apart, and the file is opened as a document of its own.
    Document* only = nullptr;
    int matching = 0;
    for (Document* open : store.Documents()) {
      if (!SameSavedLines(open->bytes, saved.bytes)) continue;
      only = open;
      // A second alike is enough to tell that none is the one.
      if (++matching == 2) break;
    }
    if (matching == 1) {
      result.renamedFrom = only->uri;
      result.document = store.Rename(only->uri, uri);
      if (result.document != nullptr) return result;
      result.renamedFrom.clear();
    }
  }
  std::string shown;
  if (!text) {
    if (saved.status != SavedStatus::kRead) {
      result.problem = Unread(saved);
      return result;
    }
    if (!ReadAs(saved.bytes, store.buffer(), &shown)) {
      result.problem =
          std::string("it is no valid ") + EncodingName(store.buffer()) + ", the server's encoding";
      return result;
    }
    text = shown;
  }
  result.document = store.Open(uri, 0, *text, &result.problem);
  return result;
}

}  // namespace orvcat::lsp
