/*
 * Turns the stops listed for one item into error findings. ReportBreaks walks the list and hands
 * each stop to a helper, which picks the kind, words and figures and passes them to
 * ReportOverLimit; the group limit goes to ReportGroupBreak instead. The figures come from
 * lint.c.limits once the item is counted, so they include the item that broke the limit.
 */
#include "lint/limit_breaks.h"

#include <cstdio>

#include "lint/group_tracking.h"
#include "lint/lint_state.h"
#include "lint/quoted_name.h"

namespace orvcat::lint {
namespace {

// T and A items share one limit but have a RunStop each, which kind chooses. With 4 A and 3 T
// items the finding carries the sum 7 and the text "A 4, T 3".
void ReportTopBreak(Lint& lint, char kind, TextPlace at) {
  Counts& c = lint.c;
  // In orvcat's order: its message gives the A count first.
  char named[64];
  std::snprintf(named, sizeof named, "A %lld, T %lld", static_cast<long long>(c.limits.a),
                static_cast<long long>(c.limits.t));
  ReportOverLimit(
      lint, FindingKind::kTopLimit, kind == 'T' ? RunStop::kTopLimitAtT : RunStop::kTopLimitAtA, at,
      {ItemSubject(kind).text, "T + A", c.limits.a + c.limits.t, kTopItemsMax, named, ""});
  // Later breaks still give their error; the list of counted items follows the first one only.
  if (c.topNoted) return;
  c.topNoted = true;
  const NameBook<kTopItemsMax>& top = lint.s.topItems;
  for (int i = 0; i < top.count; ++i) {
    const NamedItem& item = top.items[i];
    Say(lint, Severity::kNote, FindingKind::kTopLimit, PlaceOfItem(item),
        "counted in T + A: %c item %s", item.kind, Quoted(item.name).text);
  }
}

void ReportCsaBreak(Lint& lint, char kind, TextPlace at) {
  ReportOverLimit(
      lint, FindingKind::kCsaLimit, RunStop::kCsaFull, at,
      {ItemSubject(kind).text, "the C, S and A items", lint.c.limits.csa, kCsaCapacity, "", ""});
}

// Reports a count that the item of kind at takes past max.
void ReportCountBreak(Lint& lint, char kind, const char* what, int64_t count, int max,
                      FindingKind finding, RunStop stop, TextPlace at) {
  ReportOverLimit(lint, finding, stop, at, {ItemSubject(kind).text, what, count, max, "", ""});
}

}  // namespace

void ReportBreaks(Lint& lint, const ItemBreaks& broken, char kind, TextPlace at) {
  const LimitCounts& c = lint.c.limits;
  for (int i = 0; i < broken.count; ++i) {
    switch (broken.stops[i]) {
      case RunStop::kGroupLimit:
        ReportGroupBreak(lint, at);
        break;
      case RunStop::kNLimit:
        ReportCountBreak(lint, kind, "N", c.n, kNItemsMax, FindingKind::kNLimit, RunStop::kNLimit,
                         at);
        break;
      case RunStop::kTopLimitAtT:
      case RunStop::kTopLimitAtA:
        ReportTopBreak(lint, kind, at);
        break;
      case RunStop::kAcLimit:
        ReportCountBreak(lint, kind, "A + C", c.ac, kAcItemsMax, FindingKind::kAcLimit,
                         RunStop::kAcLimit, at);
        break;
      case RunStop::kCsaFull:
        ReportCsaBreak(lint, kind, at);
        break;
      // A stop without a case gives no finding here; kTextTooLarge, for one, is reported by
      // FileMarker itself.
      default:
        break;
    }
  }
}

}  // namespace orvcat::lint
