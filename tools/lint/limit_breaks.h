// The limits that an item takes past, reported as orvcat stops at them.
#pragma once

#include "run/item_limits.h"

namespace orvcat::lint {

struct Lint;
struct TextPlace;

// Reports the limits that the item of kind at broke, in the order the run tests them; the
// counts already hold the item.
void ReportBreaks(Lint& lint, const ItemBreaks& broken, char kind, TextPlace at);

}  // namespace orvcat::lint
