// Takes over a file the editor saved under a name the server holds no document of (save-as).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lsp/document_store.h"

namespace orvcat::lsp {

// What TakeOver did with a saved file the server held no document of.
struct TakeOverResult {
  Document* document = nullptr;  // the document the file is now, or null
  std::string renamedFrom;       // the URI the document was open as, when one was renamed
  std::string problem;           // document null: why the file could not be taken over
};

// Makes uri, just saved, an open document: the one open document whose bytes the saved file
// holds (line ends aside) is renamed to it; failing that, uri is opened from text, the
// client's saved text when given, else from the file read in the store's encoding, at
// version 0. The caller lints and syncs the document. Null document, with problem, when
// there is neither text nor a file that can be read.
TakeOverResult TakeOver(DocumentStore& store, std::string_view uri,
                        std::optional<std::string_view> text);

}  // namespace orvcat::lsp
