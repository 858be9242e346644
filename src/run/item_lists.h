// The fixed-capacity record lists of one catalog run.
#pragma once

#include <cstdint>

#include "run/item_limits.h"
#include "run/item_record.h"

namespace orvcat {

// A fixed-capacity list of records; records 0 to count - 1 are in use, in append order.
template <int Capacity, typename Count>
struct RecordList {
  static constexpr int kCapacity = Capacity;
  ItemRecord records[Capacity];
  Count count;
};

using GroupRecords = RecordList<kGroupCapacity, int32_t>;
using MenuRecords = RecordList<kMenuCapacity, int16_t>;
using NRecords = RecordList<kNCapacity, int16_t>;
using TRecords = RecordList<kTCapacity, int32_t>;
using CsaRecords = RecordList<kCsaCapacity, int16_t>;

// The store of one catalog run. Zero-initialised storage is a valid empty store.
struct ItemLists {
  GroupRecords GroupList;  // M items of the open group, in text order
  MenuRecords MenuList;    // each closed group: its T item, then its M items by name
  NRecords NList;          // all N items, in text order
  TRecords TList;          // all T items, in text order
  CsaRecords CsaList;      // all C, S and A items, in text order
  const ItemRecord* SortIndex[kSortIndexCapacity];  // result of the last BuildSortIndex
};

// Empties every list, so that a store can serve one run after another.
void ClearLists(ItemLists& lists);

// Points SortIndex entries 0 to n - 1 at the first n records of list, ordered by name.
// n must not exceed kSortIndexCapacity.
void BuildSortIndex(ItemLists& lists, const ItemRecord* list, int16_t n);

// Orders refs[0..n) by the names they refer to with the exchange sort whose order of equal
// names the catalog format depends on; names compare as unsigned bytes.
void SortByName(const ItemRecord** refs, int16_t n);

// Moves the open group (the last TList record and GroupList) into MenuList and blanks the
// records of GroupList; its count is the caller's to reset as the next group opens. Returns
// false when an appended M record takes MenuList past kMenuRecordsMax; the record that did so
// is then the last record of MenuList, and GroupList is left as it was.
bool CloseGroup(ItemLists& lists);

}  // namespace orvcat
