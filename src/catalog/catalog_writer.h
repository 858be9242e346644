// Writes the finished item lists as the catalog's four scrambled sections.
#pragma once

#include "catalog/catalog_buffer.h"
#include "catalog/scrambler.h"
#include "run/catalog_encoder.h"
#include "run/item_lists.h"

namespace orvcat {

// Writes the four sections (#MK| menu, #JJ| N items by name, #CZ| C/S/A items, #AA| T items
// by name) of lists through a freshly reset scrambler, appending to out. Uses SortIndex.
void WriteCatalog(ItemLists& lists, Scrambler& scrambler, CatalogBuffer& out);

// The writer as the catalog run reaches it: the catalog made in memory, through its own
// scrambler. Large; meant for static storage.
class CatalogWriter final : public CatalogEncoder {
 public:
  EncodedCatalog Encode(ItemLists& lists) override;

 private:
  Scrambler scrambler_;
  CatalogBuffer buffer_;
};

// Writes the plain (untransformed) decimal text of offset into digits; returns its length.
// digits must hold 12 characters.
int FormatOffset(int32_t offset, char* digits);

}  // namespace orvcat
