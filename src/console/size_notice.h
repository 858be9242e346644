// The one line shown instead of the window on a terminal too small for it.
#pragma once

#include <cstddef>

namespace orvcat {

// The longest program name a notice names; a longer one is cut there.
inline constexpr size_t kSizeNoticeProgramMax = 16;
// Room for the longest notice with numbers of any size.
inline constexpr size_t kSizeNoticeCapacity = 112;

// The one line program shows instead of its window on a terminal of cols x rows that is too
// small for it: the longest of its wordings that fits in cols, cut at cols when even the
// shortest does not. Writes it to `to` (kSizeNoticeCapacity bytes, not terminated) and
// returns its length. Async-signal-safe.
size_t ComposeSizeNotice(const char* program, int cols, int rows, char* to);

}  // namespace orvcat
