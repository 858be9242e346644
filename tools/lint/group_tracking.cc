#include "lint/group_tracking.h"

#include <cstdio>
#include <cstring>

#include "lint/limit_breaks.h"
#include "lint/lint_state.h"
#include "lint/quoted_name.h"
#include "run/item_lists.h"
#include "scan/chunk_classifier.h"
#include "scan/piece_scanner.h"
#include "scan/text_range.h"

namespace orvcat::lint {
namespace {

// The open group, or the M items before any T item, as the largest so far.
void KeepLargestGroup(Lint& lint) {
  const Counts& c = lint.c;
  LintSummary& summary = lint.summary;
  summary.largestGroup = c.limits.group;
  summary.largestHead = c.groupOpen   ? GroupHead::kTItem
                        : c.strayLost ? GroupHead::kBeforeFirstT
                                      : GroupHead::kWithoutTItems;
  if (c.groupOpen) {
    std::memcpy(summary.largestName, c.head.name, sizeof summary.largestName);
  } else {
    summary.largestName[0] = '\0';
  }
}

// Counts read, a marker read on line, into ahead; true at the T item that ends the count.
bool CountAheadRead(MsAhead& ahead, const MarkerRead& read, int64_t line) {
  if (read.text[1] == 'T') {
    ahead.tLine = line;
    return true;
  }
  if (read.text[1] == 'M') {
    if (ahead.count++ == 0) ahead.firstLine = line;
    ahead.lastLine = line;
  }
  return false;
}

// ScanMsAhead for a T item in the middle of a line. A wide table may hold one on every row,
// and a scan started for each, its workers started and stopped each time, took about 400
// times lint's time: one scan in order serves them all, going on from the T read where the
// last one stopped and passing over the reads before the next read.
MsAhead ScanMsAheadKept(Lint& lint) {
  MsAhead ahead_ms{-1, 0, 0, 0};
  if (lint.source == nullptr || lint.source->Size() < 0) return ahead_ms;
  ahead_ms.count = 0;
  Counts& c = lint.c;
  TextRange<CountedReads>& range = lint.s.regroupAhead;
  if (!c.regroupKept || lint.nextReadAt <= c.regroupStoppedAt) {
    StartRange(range, lint.nextReadAt, kTextEnd, BestChunkPass(), true);
    c.regroupKept = true;
    c.regroupLineBase = lint.nextReadLine - 1;
    c.regroupStoppedAt = -1;
  }
  MarkerRead read{};
  for (;;) {
    if (!TakeMarkerRead(range, &read)) {
      if (StateOf(range) != RangeState::kScanning) break;
      ScanRange(range, *lint.source, nullptr, ScanPause::kAfterEachFind);
      continue;
    }
    if (read.start < lint.nextReadAt) continue;
    if (CountAheadRead(ahead_ms, read, c.regroupLineBase + read.line)) {
      c.regroupStoppedAt = read.start;
      return ahead_ms;
    }
  }
  // At the end of the text, or where reading it failed: nothing to go on from.
  c.regroupKept = false;
  return ahead_ms;
}

}  // namespace

MsAhead ScanMsAhead(Lint& lint) {
  MsAhead ahead_ms{-1, 0, 0, 0};
  // Only a text read at any offset, as a regular file is, can be scanned again from there.
  if (lint.source == nullptr || lint.source->Size() < 0) return ahead_ms;
  ahead_ms.count = 0;
  // The M items still to come are the marker reads orvcat's own scan finds from the next read
  // on, in ranges side by side when the rest of the text is large.
  PieceScanner<CountedReads>& ahead = lint.s.ahead;
  StartPieceScannerAt(ahead, *lint.source, lint.nextReadAt, lint.nextReadLine);
  MarkerRead read{};
  while (NextMarkerRead(ahead, &read) == PieceStep::kMarker &&
         !CountAheadRead(ahead_ms, read, read.line)) {
  }
  StopPieceScanner(ahead);
  return ahead_ms;
}

void NoteMsTaken(Lint& lint, TextPlace at) {
  const MsAhead ahead = ScanMsAheadKept(lint);
  const Counts& c = lint.c;
  const Quoted self(c.head.name);
  // The group the author meant these M items for, when the T item closed one.
  char from[sizeof self.text + 48] = "";
  if (c.closedOpen) {
    std::snprintf(from, sizeof from, " out of the group of T item %s (line %lld)",
                  Quoted(c.closedHead.name).text, static_cast<long long>(c.closedHead.line));
  }
  const char* into = c.closedOpen ? "into its own" : "into its group, the first of the text";
  if (ahead.count < 0) {
    Say(lint, Severity::kNote, FindingKind::kMidLineMarker, at,
        "T item %s takes the M items after it, up to the next T item,%s %s", self.text, from, into);
    return;
  }
  if (ahead.count == 0) {
    Say(lint, Severity::kNote, FindingKind::kMidLineMarker, at,
        "T item %s takes no M item and opens an empty group", self.text);
    return;
  }
  char lines[64];
  if (ahead.firstLine == ahead.lastLine) {
    std::snprintf(lines, sizeof lines, "line %lld", static_cast<long long>(ahead.firstLine));
  } else {
    std::snprintf(lines, sizeof lines, "lines %lld to %lld",
                  static_cast<long long>(ahead.firstLine), static_cast<long long>(ahead.lastLine));
  }
  char items[32] = "the M item";
  if (ahead.count > 1) {
    std::snprintf(items, sizeof items, "the %lld M items", static_cast<long long>(ahead.count));
  }
  Say(lint, Severity::kNote, FindingKind::kMidLineMarker, at, "T item %s takes %s of %s%s %s",
      self.text, items, lines, from, into);
}

void ReportGroupClose(Lint& lint, TextPlace at, bool at_end) {
  Counts& c = lint.c;
  const GroupClose close = CloseGroupCounts(c.menu, c.limits.group);
  const int64_t before = c.menu + 1;  // with the group's T record, never tested
  const int64_t after = close.menuAfter;
  c.menu = after;
  // The limit is tested at M records only: a group without any adds a T record untested.
  c.menuUntested = c.limits.group == 0 ? c.menuUntested + 1 : 0;
  if (close.breakingM == 0) return;
  const char* head_name = c.groupOpen ? c.head.name : "";
  const Quoted group(head_name);
  char subject[sizeof group.text + 16];
  if (c.groupOpen) {
    std::snprintf(subject, sizeof subject, "Closing group %s", group.text);
  } else {
    std::snprintf(subject, sizeof subject, "Closing the M items of a text without T items");
  }
  ReportOverLimit(lint, FindingKind::kMenuLimit, RunStop::kMenuLimit, at,
                  {subject, "the main menu", after, kMenuRecordsMax, "",
                   at_end ? " at the end of the text" : ""});
  Say(lint, Severity::kNote, FindingKind::kMenuLimit, PlaceOfItem(c.head),
      c.groupOpen ? "group %s begins here, with %lld M item%s; the menu held %lld records before "
                    "it"
                  : "the M items of a text without T items%s begin here, %lld of them%s; the "
                    "menu held %lld records before them",
      c.groupOpen ? group.text : "", static_cast<long long>(c.limits.group),
      c.groupOpen && c.limits.group != 1 ? "s" : "", static_cast<long long>(before - 1));
  // The record that breaks the limit, in the menu's order of the group's M items.
  if (c.limits.group > kSortIndexCapacity) return;
  const ItemRecord* sorted[kSortIndexCapacity];
  const auto n = static_cast<int16_t>(c.limits.group);
  for (int16_t i = 0; i < n; ++i) sorted[i] = &lint.s.group[i];
  SortByName(sorted, n);
  const int64_t k = close.breakingM - 1;
  const auto index = static_cast<int>(sorted[k] - lint.s.group);
  const NamedItem& item = lint.s.groupNames.items[index];
  Say(lint, Severity::kNote, FindingKind::kMenuLimit, PlaceOfItem(item),
      "M record %s is record %lld of the main menu", Quoted(item.name).text,
      static_cast<long long>(before + k + 1));
}

void ReportGroupBreak(Lint& lint, TextPlace at) {
  Counts& c = lint.c;
  if (c.groupBroken) return;
  c.groupBroken = true;
  const int64_t ahead = ScanMsAhead(lint).count;
  char total[96];
  if (ahead >= 0) {
    std::snprintf(total, sizeof total, "%lld M items, %lld past the limit of %d",
                  static_cast<long long>(c.limits.group + ahead),
                  static_cast<long long>(c.limits.group + ahead - kGroupItemsMax), kGroupItemsMax);
  } else {
    std::snprintf(total, sizeof total, "more M items than the limit of %d", kGroupItemsMax);
  }
  const Quoted head(c.head.name);
  char what[sizeof head.text + 8];
  if (c.groupOpen) {
    std::snprintf(what, sizeof what, "group %s", head.text);
  } else {
    std::snprintf(what, sizeof what, "the M items before the first T item");
  }
  ReportOverLimit(lint, FindingKind::kGroupLimit, RunStop::kGroupLimit, at,
                  {"M item", what, c.limits.group, kGroupItemsMax, "", ""});
  Say(lint, Severity::kNote, FindingKind::kGroupLimit, PlaceOfItem(c.head),
      c.groupOpen ? "group %s begins here and holds %s"
                  : "the M items before the first T item begin here (the first is %s); they "
                    "are %s",
      head.text, total);
}

void FileM(Lint& lint, const char* name, const TextRead& read, TextPlace at,
           const ItemBreaks& broken) {
  Counts& c = lint.c;
  if (c.limits.group > lint.summary.largestGroup) KeepLargestGroup(lint);
  if (!c.groupOpen && c.limits.group == 1) {
    c.head = Named('M', name, at);
    const MsAhead ahead = ScanMsAhead(lint);
    const int64_t more = ahead.count;
    const int64_t t_line = ahead.tLine;
    c.strayLost = t_line > 0;
    if (c.strayLost && more == 0) {
      Say(lint, Severity::kWarning, FindingKind::kLostItems, at,
          "this M item comes before the first T item, on line %lld, and never reaches the catalog",
          static_cast<long long>(t_line));
    } else if (c.strayLost) {
      Say(lint, Severity::kWarning, FindingKind::kLostItems, at,
          "the %lld M items from here to the first T item, on line %lld, never reach the catalog",
          static_cast<long long>(more + 1), static_cast<long long>(t_line));
    }
  }
  ReportBreaks(lint, broken, 'M', at);
  // M items that never reach the catalog are never seen twice by a reader.
  NameBook<kGroupCapacity>& names = lint.s.groupNames;
  if (c.groupOpen || !c.strayLost) {
    if (const int first = FindName(names, 'M', name); first >= 0) {
      WarnTwice(lint, names.items[first], at);
    }
  }
  // The group's records and its name book stay index for index.
  if (c.limits.group > kGroupCapacity) return;
  ItemRecord& record = lint.s.group[names.count];
  record = ItemRecord{};
  record.offset = static_cast<int32_t>(read.position > kOffsetMax ? kOffsetMax : read.position);
  std::memcpy(record.name, name, sizeof record.name);
  record.kind = 'M';
  names.items[names.count++] = Named('M', name, at);
}

void OpenGroup(Lint& lint, const char* name, TextPlace at) {
  Counts& c = lint.c;
  if (c.groupOpen) ReportGroupClose(lint, at, false);
  c.closedOpen = c.groupOpen;
  c.closedHead = c.head;
  c.groupOpen = true;
  c.groupBroken = false;
  lint.s.groupNames.count = 0;
  c.head = Named('T', name, at);
}

}  // namespace orvcat::lint
