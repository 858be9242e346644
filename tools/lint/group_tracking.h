// The groups of M items and the main menu they make, counted as a catalog run counts them.
#pragma once

#include <cstdint>

#include "lint/name_books.h"
#include "run/item_limits.h"
#include "scan/read_policy.h"

namespace orvcat::lint {

// The counts a catalog run tests its limits on, kept on past the run's first stop.
struct Counts {
  LimitCounts limits;
  int64_t menu;
  int64_t menuUntested;  // T records put into the main menu after its last test
  int64_t acUntested;    // A items after the last C item, which the A + C limit test never sees
  bool groupOpen;        // a T item opened the group
  bool groupBroken;      // the open group's limit is reported
  bool strayLost;        // the M items before the first T item never reach the catalog
  bool stopped;          // the break where orvcat stops is reported
  bool topNoted;         // the items counted at the first T + A break are noted
  NamedItem head;        // the open group's T item, or the first M item before any T item
  bool closedOpen;       // the last T item closed a group, the one of closedHead
  NamedItem closedHead;
  // The scan of regroupAhead: kept, its lines counted on from regroupLineBase, and stopped at
  // the T read that begins at regroupStoppedAt.
  bool regroupKept;
  int64_t regroupLineBase;
  int64_t regroupStoppedAt;
};

struct Lint;
struct TextPlace;

// The M items still to come before the next T item or the end of the text, counted by a
// second reader from where the first one stands, with the lines of the first and the last.
struct MsAhead {
  int64_t count;      // -1 when the text cannot be read ahead (a pipe)
  int64_t firstLine;  // 0 without any
  int64_t lastLine;
  int64_t tLine;  // the next T item's line, 0 without one
};
MsAhead ScanMsAhead(Lint& lint);

// Notes, at at, which M items the T item just opened there, in the middle of a long line,
// takes into its group, and out of which group; counted as ScanMsAhead counts them.
void NoteMsTaken(Lint& lint, TextPlace at);

// Counts the open group into the main menu, as a catalog run closes it, and reports the group
// whose M records take the menu past its limit.
void ReportGroupClose(Lint& lint, TextPlace at, bool at_end);

// Reports the group that the M item at at takes past the group limit, once for each group.
void ReportGroupBreak(Lint& lint, TextPlace at);

// Closes the open group, as a T item does before it is counted, and opens the T item's; its M
// items are counted from 0 as CountItem counts the T item.
void OpenGroup(Lint& lint, const char* name, TextPlace at);

// Files the M item named name of read into the open group, with the warnings of its place in
// the text and the limits it broke.
void FileM(Lint& lint, const char* name, const TextRead& read, TextPlace at,
           const ItemBreaks& broken);

}  // namespace orvcat::lint
