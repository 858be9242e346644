// Warns of marker reads shaped as their author likely did not mean.
#pragma once

#include "lint/finding.h"
#include "scan/read_policy.h"

namespace orvcat::lint {

// What a marker read files that its author likely did not mean, as one warning: a third
// character that is not '|', more cells after the name, or a name with blank edges or
// control bytes. found is false when nothing is amiss.
struct MarkerShape {
  bool found;
  FindingKind kind;
  bool tableRow;  // surely a table row, which a blank after its first '|' keeps from the catalog
  char message[kMessageStorage];
};

// The one warning about how the marker read read files its item, whose stored name is name:
// a table row could give rise to several, and takes the first in the order above.
MarkerShape DescribeMarkerShape(const TextRead& read, const char* name);

}  // namespace orvcat::lint
