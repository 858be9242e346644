/*
 * Lints the open buffers and makes their catalogs in one shared storage. Recheck has to follow
 * each change of a document's bytes: it renews the findings and drops the catalog, which Catalog
 * makes again when asked and then keeps.
 */
#include "lsp/buffer_engines.h"

namespace orvcat::lsp {

BufferEngines::BufferEngines(int64_t diagnostics_max)
    : diagnosticsMax_(diagnostics_max), storage_(std::make_unique<Storage>()) {}

void BufferEngines::Recheck(Document& document) {
  document.check = CheckText(document.bytes, storage_->lint, diagnosticsMax_);
  document.catalog.reset();
}

const CatalogView& BufferEngines::Catalog(Document& document) {
  if (!document.catalog) document.catalog = ViewCatalog(document.bytes, storage_->run);
  return *document.catalog;
}

std::vector<LintFinding> BufferEngines::FindingsOn(const Document& document, int64_t first,
                                                   int64_t last) {
  const TextCheck& check = document.check;
  // Strictly before: the line where beyond stands may hold kept findings too, so the kept list can
  // be incomplete there.
  if (!check.beyond || last < check.beyond->line) {
    std::vector<LintFinding> found;
    for (const LintFinding& finding : check.findings) {
      if (finding.line >= first && finding.line <= last) found.push_back(finding);
    }
    return found;
  }
  return FindingsOnLines(document.bytes, storage_->lint, first, last, check.findings.size() + 1);
}

}  // namespace orvcat::lsp
