#include "scan/item_limits.h"

#include "scan/item_lists.h"

namespace orvcat {

ItemBreaks BrokenLimits(char kind, const LimitCounts& before) {
  ItemBreaks breaks{};
  const auto test = [&breaks](bool broken, RunStop stop) {
    if (broken) breaks.stops[breaks.count++] = stop;
  };
  // C, S and A items find CsaList full before they are stored; every other test counts the
  // item itself.
  const bool csaFull = before.csa >= kCsaCapacity;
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
      test(csaFull, RunStop::kCsaFull);
      test(before.ac + 1 > kAcItemsMax, RunStop::kAcLimit);
      break;
    case 'S':
      test(csaFull, RunStop::kCsaFull);
      break;
    case 'A':
      // A items raise A + C but are not tested against it.
      test(before.a + 1 + before.t > kTopItemsMax, RunStop::kTopLimitAtA);
      test(csaFull, RunStop::kCsaFull);
      break;
    default:
      break;
  }
  return breaks;
}

}  // namespace orvcat
