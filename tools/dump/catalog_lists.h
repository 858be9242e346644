// The four lists of a catalog as read-only views.
#pragma once

#include "catalog/catalog_reader.h"

namespace orvcat::dump {

// The four lists of a catalog, in file order.
enum class ListId { kMenu, kN, kCsa, kT };
inline constexpr int kListCount = 4;

// One list's records, read-only, with its identity.
struct ListView {
  ListId id;
  const ItemRecord* records;
  int count;
};

// The list of contents that id names.
ListView ViewList(const CatalogContents& contents, ListId id);

// How the list is named in messages: "menu", "N list", "C/S/A list", "T list".
const char* ListLabel(ListId id);

// The key of the list in the JSON document: "menu", "n_list", "csa_list", "t_list".
const char* ListJsonKey(ListId id);

// True for the T record that heads a text without T items: empty name, offset 0.
bool IsHeadlessT(const ItemRecord& record);

// True when the file stores an offset for the record: every record but S and A records.
bool CarriesOffset(ListId list, const ItemRecord& record);

// True when a marker line must end at the record's offset: every record that carries one
// but a headless T record.
bool HasMarkerOffset(ListId list, const ItemRecord& record);

}  // namespace orvcat::dump
