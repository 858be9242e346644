// The lint engine and the catalog run over the open buffers, in the one storage of each.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lsp/document_store.h"

namespace orvcat::lsp {

// The engines' storage that each buffer is linted and run in, one buffer at a time, and what
// they say of a buffer.
class BufferEngines {
 public:
  // Keeps the first diagnostics_max errors and warnings of each buffer.
  explicit BufferEngines(int64_t diagnostics_max);
  // Lints a buffer after it was opened or changed; its catalog is made anew when next asked
  // for.
  void Recheck(Document& document);
  // The catalog of an open buffer.
  const CatalogView& Catalog(Document& document);
  // The findings of document on orvcat's lines first to last (1-based, by line feeds), in text
  // order: those kept where every one there is kept, else from linting it again; at most as
  // many as are kept of the whole text.
  std::vector<LintFinding> FindingsOn(const Document& document, int64_t first, int64_t last);

 private:
  int64_t diagnosticsMax_;
  // Sized by the lists' capacities (about 2 MB together), so held apart from the object.
  struct Storage {
    lint::LintStorage lint;
    RunStorage run;
  };
  std::unique_ptr<Storage> storage_;
};

}  // namespace orvcat::lsp
