// The messages about what a 0x1A byte keeps from the catalog run.
#pragma once

#include "lint/finding.h"
#include "scan/text_tail.h"

namespace orvcat::lint {

// The messages about what a 0x1A byte keeps from the catalog run.
struct EarlyEndTexts {
  bool warned;                    // marker lines follow the 0x1A, or it could not all be read
  char warning[kMessageStorage];  // the marker lines that follow (at least, after a failure)
  bool noted;                     // the tail could not be read to its end
  char note[kMessageStorage];     // why, and how much of it was read
};

// The warning and the note that tail gives rise to.
EarlyEndTexts DescribeEarlyEnd(const TextTail& tail);

}  // namespace orvcat::lint
