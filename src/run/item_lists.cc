#include "run/item_lists.h"

#include <cstring>

#include "run/item_limits.h"

namespace orvcat {

namespace {

// Negative, zero or positive as a sorts before, with or after b; bytes compare unsigned, so a
// name beginning with a byte from 0x80 up sorts after every name of letters and digits.
int CompareNames(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x != 0 && *x == *y) {
    ++x;
    ++y;
  }
  return int{*x} - int{*y};
}

void AppendMenuRecord(MenuRecords& menu, char kind, const char* name, int32_t offset) {
  ItemRecord& record = menu.records[menu.count];
  record.offset = offset;
  std::memcpy(record.name, name, sizeof record.name);
  record.kind = kind;
  ++menu.count;
}

}  // namespace

void ClearLists(ItemLists& lists) {
  lists.GroupList.count = 0;
  lists.MenuList.count = 0;
  lists.NList.count = 0;
  lists.TList.count = 0;
  lists.CsaList.count = 0;
}

void BuildSortIndex(ItemLists& lists, const ItemRecord* list, int16_t n) {
  // The lists' limits keep n far below the index's room; the clamp only guards memory.
  if (n > kSortIndexCapacity) n = kSortIndexCapacity;
  for (int16_t i = 0; i < n; ++i) lists.SortIndex[i] = &list[i];
  SortByName(lists.SortIndex, n);
}

void SortByName(const ItemRecord** refs, int16_t n) {
  // The catalog stores equal names in the order this exact exchange sort leaves them, so no
  // other sort, stable or not, may stand in for it.
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (CompareNames(refs[i]->name, refs[j]->name) > 0) {
        const ItemRecord* held = refs[i];
        refs[i] = refs[j];
        refs[j] = held;
      }
    }
  }
}

bool CloseGroup(ItemLists& lists) {
  static constexpr char kNoName[kNameStorage] = {};
  const GroupClose close = CloseGroupCounts(lists.MenuList.count, lists.GroupList.count);
  // The T record is never tested: before it, every M append kept MenuList at or below
  // kMenuRecordsMax, so it makes at most kMenuRecordsMax + 1 and the next M record stops the
  // run at kMenuRecordsMax + 2, which is still within kMenuCapacity.
  if (lists.TList.count > 0) {
    const ItemRecord& head = lists.TList.records[lists.TList.count - 1];
    AppendMenuRecord(lists.MenuList, 'T', head.name, head.offset);
  } else {
    AppendMenuRecord(lists.MenuList, 'T', kNoName, 0);
  }

  const auto n = static_cast<int16_t>(lists.GroupList.count);
  BuildSortIndex(lists, lists.GroupList.records, n);
  const auto appended = static_cast<int16_t>(close.breakingM == 0 ? n : close.breakingM);
  for (int16_t j = 0; j < appended; ++j) {
    const ItemRecord& item = *lists.SortIndex[j];
    AppendMenuRecord(lists.MenuList, 'M', item.name, item.offset);
  }
  if (close.breakingM != 0) return false;

  for (ItemRecord& record : lists.GroupList.records) {
    std::memset(record.name, 0, sizeof record.name);
    record.name[0] = ' ';
    record.offset = 0;
  }
  return true;
}

}  // namespace orvcat
