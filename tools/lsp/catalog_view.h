// The catalog orvcat builds from a buffer, section by section.
#pragma once

#include <string_view>
#include <vector>

#include "run/catalog_run.h"
#include "run/item_record.h"
#include "run/run_stop.h"

namespace orvcat::lsp {

// The records of the catalog orvcat builds from a text, section by section in the order the
// catalog holds them. When the run stops at a limit, the records filed up to the stop, with
// the group that was open then closed as the end of the text would close it.
struct CatalogView {
  RunStop stop;                  // kCompleted, or the limit the text breaks
  std::vector<ItemRecord> menu;  // T records, each followed by its M records in name order
  std::vector<ItemRecord> n;     // N records in name order
  std::vector<ItemRecord> csa;   // C, S and A records in text order
  std::vector<ItemRecord> t;     // T records in name order
};

// Runs orvcat's own catalog run over bytes, as a regular file holding them, in storage, and
// keeps its lists; nothing is written.
CatalogView ViewCatalog(std::string_view bytes, RunStorage& storage);

}  // namespace orvcat::lsp
