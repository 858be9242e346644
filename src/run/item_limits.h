// What the run's lists hold and the limits a text may not break.
#pragma once

#include <cstdint>

#include "run/run_stop.h"

namespace orvcat {

// What the run's lists can hold.
inline constexpr int kGroupCapacity = 400;
inline constexpr int kMenuCapacity = 400;
inline constexpr int kNCapacity = 100;
inline constexpr int kTCapacity = 400;
inline constexpr int kCsaCapacity = 400;
inline constexpr int kSortIndexCapacity = 300;

// The limits a text may not break; each is the largest value a count may reach.
inline constexpr int kGroupItemsMax = 89;    // M items in one group
inline constexpr int kNItemsMax = 99;        // N items in the text
inline constexpr int kTopItemsMax = 6;       // T items plus A items
inline constexpr int kAcItemsMax = 19;       // A items plus C items, tested at C items
inline constexpr int kMenuRecordsMax = 398;  // records in MenuList, tested at M records

// The counts a catalog run tests its limits on, as they stand before the item at hand.
struct LimitCounts {
  int64_t group;  // M items of the open group, or of those before the first T item
  int64_t n;      // N items
  int64_t t;      // T items
  int64_t a;      // A items
  int64_t ac;     // A items and C items
  int64_t csa;    // C, S and A items in CsaList
};

// An A item may break the T + A limit and find CsaList full.
inline constexpr int kItemBreaksMax = 2;

// The limits one item breaks, in the order the run tests them; the run stops at the first.
struct ItemBreaks {
  RunStop stops[kItemBreaksMax];
  int count;
};

// The limits that one more marker line of kind breaks, given the counts before it: the group,
// N, T + A and A + C limits and a full CsaList, in the order the run tests them for that kind.
// Not among them: the offset limit, tested first at every marker line, and the menu limit,
// tested as a T item closes the group before it. None for a letter that is no kind.
ItemBreaks BrokenLimits(char kind, const LimitCounts& before);

// Raises counts by one marker line of kind, as a catalog run stores it; a T item begins a new
// group. A letter that is no kind counts nothing.
void CountItem(char kind, LimitCounts& counts);

// How closing a group ends: the group's T record goes into the main menu untested, then its M
// records in name order, each tested against kMenuRecordsMax.
struct GroupClose {
  int64_t menuAfter;  // the main menu's records once the whole group is in it
  int64_t breakingM;  // 1-based, in name order: the M record that takes the menu past the
                      // limit; 0 when none does
};

// The outcome of closing a group of group_items M items onto a main menu of menu_before
// records.
GroupClose CloseGroupCounts(int64_t menu_before, int64_t group_items);

}  // namespace orvcat
