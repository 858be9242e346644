#include "run/item_limits.h"

namespace orvcat {

ItemBreaks BrokenLimits(char kind, const LimitCounts& before) {
  ItemBreaks breaks{};
  const auto test = [&breaks](bool broken, RunStop stop) {
    if (broken) breaks.stops[breaks.count++] = stop;
  };
  // C, S and A items find CsaList full before they are stored; every other test counts the
  // item itself.
  const bool csa_full = before.csa >= kCsaCapacity;
  switch (kind) {
    case 'M':
      test(before.group + 1 > kGroupItemsMax, RunStop::kGroupLimit);
      break;
    case 'N':
      test(before.n + 1 > kNItemsMax, RunStop::kNLimit);
      break;
    case 'T':
      test(before.a + before.t + 1 > kTopItemsMax, RunStop::kTopLimitAtT);
      break;
    case 'C':
      test(csa_full, RunStop::kCsaFull);
      test(before.ac + 1 > kAcItemsMax, RunStop::kAcLimit);
      break;
    case 'S':
      test(csa_full, RunStop::kCsaFull);
      break;
    case 'A':
      // A items raise A + C but are not tested against it.
      test(before.a + 1 + before.t > kTopItemsMax, RunStop::kTopLimitAtA);
      test(csa_full, RunStop::kCsaFull);
      break;
    default:
      break;
  }
  return breaks;
}

void CountItem(char kind, LimitCounts& counts) {
  switch (kind) {
    case 'M':
      ++counts.group;
      return;
    case 'N':
      ++counts.n;
      return;
    case 'T':
      ++counts.t;
      counts.group = 0;
      return;
    case 'C':
      ++counts.csa;
      ++counts.ac;
      return;
    case 'S':
      ++counts.csa;
      return;
    case 'A':
      ++counts.a;
      ++counts.ac;
      ++counts.csa;
      return;
    default:
      return;
  }
}

GroupClose CloseGroupCounts(int64_t menu_before, int64_t group_items) {
  const int64_t with_t = menu_before + 1;
  const int64_t after = with_t + group_items;
  if (group_items == 0 || after <= kMenuRecordsMax) return {after, 0};
  // The first M record to make the menu exceed the limit; the T record alone may already
  // have reached it.
  return {after, with_t >= kMenuRecordsMax ? 1 : kMenuRecordsMax - with_t + 1};
}

}  // namespace orvcat
