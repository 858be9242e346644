// The whole check of a catalog against its text, as orvcat-dump runs it and prints it.
#pragma once

#include "catalog/catalog_reader.h"

namespace orvcat::dump {

// Reads the text at text_path, checks contents against it and prints the findings on
// standard output (as JSON with json), complaints on standard error under program's name.
// Returns 0 when the catalog matches, 1 when it is stale, 2 when the text cannot be read.
int RunCatalogCheck(const char* program, const CatalogContents& contents, const char* catalog_path,
                    const char* text_path, bool json);

}  // namespace orvcat::dump
