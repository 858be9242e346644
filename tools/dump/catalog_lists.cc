/*
 * Gives the checks one form for the four lists of a catalog and decides which records have an
 * offset that a marker line must confirm. The views point into the contents they were made from,
 * which must outlive them.
 */
#include "dump/catalog_lists.h"

namespace orvcat::dump {

ListView ViewList(const CatalogContents& contents, ListId id) {
  switch (id) {
    case ListId::kMenu:
      return {id, contents.MenuList.records, contents.MenuList.count};
    case ListId::kN:
      return {id, contents.NList.records, contents.NList.count};
    case ListId::kCsa:
      return {id, contents.CsaList.records, contents.CsaList.count};
    case ListId::kT:
      break;
  }
  return {ListId::kT, contents.TList.records, static_cast<int>(contents.TList.count)};
}

const char* ListLabel(ListId id) {
  constexpr const char* kLabels[kListCount] = {"menu", "N list", "C/S/A list", "T list"};
  // Indexed by enumerator value, so the order must follow ListId: kCsa is 2 and gives "C/S/A
  // list".
  return kLabels[static_cast<int>(id)];
}

const char* ListJsonKey(ListId id) {
  constexpr const char* kKeys[kListCount] = {"menu", "n_list", "csa_list", "t_list"};
  return kKeys[static_cast<int>(id)];
}

bool IsHeadlessT(const ItemRecord& record) {
  return record.kind == 'T' && record.name[0] == '\0' && record.offset == 0;
}

bool CarriesOffset(ListId list, const ItemRecord& record) {
  return list != ListId::kCsa || record.kind == 'C';
}

bool HasMarkerOffset(ListId list, const ItemRecord& record) {
  // The exemption holds in the menu alone; in the T list a headless T record would still need a
  // marker line.
  return CarriesOffset(list, record) && !(list == ListId::kMenu && IsHeadlessT(record));
}

}  // namespace orvcat::dump
