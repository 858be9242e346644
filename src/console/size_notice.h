// The one line shown instead of the window on a terminal too small for it.
#pragma once

#include <cstddef>

namespace orvcat {

// Room for the longest notice with numbers of any size.
inline constexpr size_t kSizeNoticeCapacity = 96;

// The one line shown instead of the window on a terminal of cols x rows that is too small for
// it: the longest of its wordings that fits in cols, cut at cols when even the shortest does
// not. Writes it to `to` (kSizeNoticeCapacity bytes, not terminated) and returns its length.
// Async-signal-safe.
size_t ComposeSizeNotice(int cols, int rows, char* to);

}  // namespace orvcat
