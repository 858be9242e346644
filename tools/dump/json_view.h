// Writes a catalog as one JSON document.
#pragma once

#include <cstddef>
#include <cstdio>

#include "catalog/catalog_reader.h"
#include "dump/catalog_lists.h"

namespace orvcat::dump {

// Writes the catalog as one JSON document: "catalog" (the path), "size" (bytes), "menu" (an
// array of groups, each a T record with its M records in "items"; M records that no T
// record heads stand alone), "n_list", "csa_list" and "t_list" (arrays of records). A record
// is {"kind", "name", "offset"}, offset null for S and A records.
void WriteJsonView(std::FILE* out, const char* path, size_t size, const CatalogContents& contents);

// Writes one record as a JSON object on the current line.
void WriteJsonRecord(std::FILE* out, ListId list, const ItemRecord& record);

}  // namespace orvcat::dump
