// Writes a catalog for a person to read.
#pragma once

#include <cstddef>
#include <cstdio>

#include "catalog/catalog_reader.h"

namespace orvcat::dump {

// Writes the catalog for a person to read: a heading with path (escaped) and size, the menu as a
// tree (each T record with its M records indented under it, in stored order), then the N list, the
// C/S/A list and the T list; one line per record with kind, quoted escaped name and offset ("-" for
// S and A records).
void WriteTextView(std::FILE* out, const char* path, size_t size, const CatalogContents& contents);

}  // namespace orvcat::dump
