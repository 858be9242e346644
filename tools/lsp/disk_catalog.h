// The catalog on the disk beside a saved text, checked as orvcat-dump does.
#pragma once

#include <string>
#include <vector>

#include "lsp/own_findings.h"
#include "lsp/saved_file.h"

namespace orvcat::lsp {

// The catalog orvcat makes of the text at text_path when run in its folder: the folder, the
// file name up to its first '.', ".cat"; "" when orvcat cannot be given the file name.
std::string CatalogPathBeside(const std::string& text_path);

// Checks the catalog beside the saved text against the bytes read of it (never the file
// again) exactly as orvcat-dump's check does. Nothing when there is no catalog or it matches
// the text; else one finding on line 1 that says the catalog is stale (or empty, unreadable,
// no catalog, or not checked: a text past the 64 MiB read, a FIFO) and one at each marker line
// it misleads about. When orvcat cannot be given the file name, one warning on line 1 that
// says so, and no file is looked at.
std::vector<OwnFinding> CheckDiskCatalog(const SavedFile& saved);

}  // namespace orvcat::lsp
