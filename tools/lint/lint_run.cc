#include "lint/lint_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lint/early_end.h"
#include "lint/group_tracking.h"
#include "lint/limit_breaks.h"
#include "lint/lint_state.h"
#include "lint/marker_line_checks.h"
#include "lint/name_books.h"
#include "lint/text_checks.h"
#include "run/item_limits.h"
#include "run/marker_name.h"
#include "scan/read_rules.h"
#include "scan/text_tail.h"

namespace orvcat::lint {
namespace {

void FileMarker(Lint& lint, const TextRead& read) {
  const char kind = read.text[1];
  char name[kNameStorage];
  ReadMarkerName(read.text, read.length, name);
  const TextPlace at = PlaceOf(read);
  lint.filed = true;
  lint.recordAt = at;
  lint.recordKind = kind;
  lint.recordName = name;
  if (!lint.c.stopped) {
    FiledMarker filed{kind, {}, read.position, read.line, read.column};
    std::memcpy(filed.name, name, sizeof filed.name);
    lint.sink.Filed(filed);
  }
  if (read.position > kOffsetMax) {
    char later[kMessageStorage];
    std::snprintf(later, sizeof later,
                  "The marker line ends at offset %lld, past the %lld a catalog offset holds",
                  static_cast<long long>(read.position), static_cast<long long>(kOffsetMax));
    Break(lint, FindingKind::kOffsetLimit, RunStop::kTextTooLarge, at, later);
  }
  if (kind == 'T') OpenGroup(lint, name, at);
  const ItemBreaks broken = BrokenLimits(kind, lint.c.limits);
  CountItem(kind, lint.c.limits);
  if (kind == 'C') lint.c.acUntested = 0;
  if (kind == 'A') ++lint.c.acUntested;
  if (kind == 'M') {
    FileM(lint, name, read, at, broken);
  } else {
    ReportBreaks(lint, broken, kind, at);
    KeepNames(lint, kind, name, at);
  }
  // M items that never reach the catalog have their one warning, which says so.
  if (kind != 'M' || lint.c.groupOpen || !lint.c.strayLost) CheckMarkerLine(lint, name, read, at);
  // name is gone once the marker line is filed.
  lint.recordKind = '\0';
}

// Ends the text where the reads ended it, as scanned says.
void EndText(Lint& lint, const ScannedText& scanned) {
  const TextPlace end{scanned.lineFeeds + 1, scanned.end - scanned.lineBegin + 1, scanned.end};
  // A text that ends with its LF has no line after it; editors know the last line only.
  const bool past_last_line = !scanned.endByte && end.column == 1 && end.line > 1;
  const TextPlace last_line = past_last_line ? TextPlace{end.line - 1, 1, 0} : end;
  if (!lint.filed) {
    // Of the text as a whole: an empty text has no line to stand on.
    Say(lint, Severity::kWarning, FindingKind::kNoMarkerLines, {0, 0, 0},
        "the text holds no marker line: orvcat builds a catalog of one T record without a "
        "name%s",
        lint.utf16 ? "; it looks like UTF-16, a NUL by every character, and orvcat reads "
                     "bytes: save it as 8-bit text"
                   : "");
  }
  ReportGroupClose(lint, last_line, true);
  // What follows the 0x1A cannot be looked at again in a pipe.
  if (!scanned.endByte || lint.source->Size() < 0) return;
  const TextTail tail =
      ReadTail(lint.s.scratch, sizeof lint.s.scratch, *lint.source, scanned.end + 1);
  // A marker right behind a 0x1A at a line start looks like a marker line to a reader, who
  // does not see the 0x1A.
  if (end.column == 1 && IsMarkerRead({tail.first, static_cast<size_t>(tail.firstLength)})) {
    char name[kNameStorage];
    ReadMarkerName(tail.first, tail.firstLength, name);
    char lost[kMessageStorage];
    FormLostItem(lint, tail.first[1], name, lost, sizeof lost);
    char more[64] = "";
    if (tail.markerLines > 0) {
      std::snprintf(more, sizeof more, "; %s%lld more marker line%s follow%s",
                    tail.failed ? "at least " : "", static_cast<long long>(tail.markerLines),
                    tail.markerLines == 1 ? "" : "s", tail.markerLines == 1 ? "s" : "");
    }
    Say(lint, Severity::kWarning, FindingKind::kEarlyEndMarker, end,
        "a 0x1A byte, which a reader does not see, ends the text right before '|%c': orvcat "
        "reads nothing after it, so %s%s; remove the 0x1A",
        tail.first[1], lost, more);
    return;
  }
  const EarlyEndTexts texts = DescribeEarlyEnd(tail);
  if (!texts.warned) return;
  Say(lint, Severity::kWarning, FindingKind::kEarlyEnd, end, "%s", texts.warning);
  if (texts.noted) Say(lint, Severity::kNote, FindingKind::kEarlyEnd, end, "%s", texts.note);
}

// Begins a lint with empty name books; its columns count as columns says.
Lint StartLint(LintStorage& storage, LintSink& sink, ColumnEncoding columns) {
  storage.groupNames.count = 0;
  storage.tNames.count = 0;
  storage.nNames.count = 0;
  storage.cNames.count = 0;
  storage.topItems.count = 0;
  return Lint{storage, sink,  {},        {},   nullptr, columns, false,
              false,   false, {0, 0, 0}, '\0', nullptr, 0,       1};
}

// A lint that only checks single reads, on one thread of many: it touches nothing of storage.
Lint StartProbe(LintStorage& storage, LintSink& sink) {
  return Lint{storage,   sink, {},      {}, nullptr, ColumnEncoding::kBytes, false, false, false,
              {0, 0, 0}, '\0', nullptr, 0,  1};
}

// Files or checks read, one of the reads that may matter, in text order.
void TakeRead(Lint& lint, const TextRead& read, int64_t first_cr, bool& cr_noted) {
  lint.nextReadAt = read.position;
  lint.nextReadLine = read.line + (read.text[read.length - 1] == '\n' ? 1 : 0);
  // In text order: after the findings of the reads before it.
  if (!cr_noted && read.start > first_cr) cr_noted = NoteCrLines(lint, first_cr);
  if (IsMarkerRead({read.text, static_cast<size_t>(read.length)})) {
    FileMarker(lint, read);
  } else {
    CheckPassedOver(lint, read);
  }
  if (!lint.oneLine) CheckHiddenMarkers(lint, read);
}

// Counts findings and reports none: whether a read gives any.
class CountingSink : public LintSink {
 public:
  void Report(const Finding&) override { ++count; }
  int count = 0;
};

// What the ranges of a lint share: the lint, which only the calling thread touches, and the
// storage the probes of the other threads name.
struct RangesContext {
  const Lint* lint;
  LintStorage* storage;
};

// Whether a range keeps read: a marker read, or one whose checks find anything. The checks
// of a read that files nothing look at the read alone, so they are made again in text order
// only for the reads that give a finding; what the group names in those findings comes then.
bool ReadMatters(const TextRead& read, void* context) {
  if (IsMarkerRead({read.text, static_cast<size_t>(read.length)})) return true;
  // Only the reads that begin a line or hold a CR are looked at by the checks.
  if (!read.lineStart && !read.crInside) return false;
  const auto& c = *static_cast<const RangesContext*>(context);
  CountingSink counted;
  Lint probe = StartProbe(*c.storage, counted);
  probe.oneLine = c.lint->oneLine;
  CheckPassedOver(probe, read);
  if (!probe.oneLine) CheckHiddenMarkers(probe, read);
  return counted.count > 0;
}

// The read start at or before scanned.end, where reading failed: where the read that needed
// the bytes that could not be read begins.
TextPlace FailedReadAt(const ScannedText& scanned) {
  const int64_t from = std::min(scanned.readStart, scanned.end);
  const int64_t start = from + (scanned.end - from) / kReadLength * kReadLength;
  return {scanned.lineFeeds + 1, start - scanned.lineBegin + 1, start};
}

// Reads source from its start and reports what its reads show: a large text in ranges side
// by side, as orvcat reads it, at most ranges_most of them (0: as PlanScan plans), the reads of
// each taken in text order. False: reading it failed before its end, which is reported.
bool ReadText(Lint& lint, TextSource& source, int ranges_most = 0) {
  lint.source = &source;
  CheckTextStart(lint, source);
  const int64_t first_cr = FirstCrOfCrLines(lint, source);
  lint.oneLine = first_cr >= 0;
  bool cr_noted = !lint.oneLine;
  PieceScanner<LintReads>& reads = lint.s.reads;
  RangesContext context{&lint, &lint.s};
  FilterWorkerReads(reads, ReadMatters, &context, !lint.oneLine);
  const ScanPlan plan = PlanScan(source);
  StartPlannedScan(reads, source, {ranges_most > 0 ? ranges_most : plan.ranges, plan.pass});
  const TextRead* read = nullptr;
  PieceStep step;
  while ((step = NextKeptRead(reads, &read)) == PieceStep::kMarker) {
    TakeRead(lint, *read, first_cr, cr_noted);
  }
  const ScannedText scanned = TextScanned(reads);
  if (step == PieceStep::kReadError) {
    Say(lint, Severity::kError, FindingKind::kCantRead, FailedReadAt(scanned),
        "cannot read the text: %s", std::strerror(scanned.error));
    return false;
  }
  if (!cr_noted) NoteCrLines(lint, first_cr);
  EndText(lint, scanned);
  return true;
}

void SummariseCounts(Lint& lint) {
  const Counts& c = lint.c;
  lint.summary.nItems = c.limits.n;
  lint.summary.topItems = c.limits.t + c.limits.a;
  lint.summary.acItems = c.limits.ac;
  // Within the limit, the records are said as one figure; past it, the T records that no
  // test saw are said apart, so a text that builds never shows the menu past its limit.
  const bool apart = c.menu > kMenuRecordsMax && !c.stopped;
  lint.summary.menuUntested = apart ? c.menuUntested : 0;
  lint.summary.menuRecords = c.menu - lint.summary.menuUntested;
  lint.summary.csaItems = c.limits.csa;
  // So with the A items after the last C item, which the limit test never sees.
  lint.summary.acUntested = c.limits.ac > kAcItemsMax && !c.stopped ? c.acUntested : 0;
  lint.summary.acItems = c.limits.ac - lint.summary.acUntested;
}

}  // namespace

LintSummary LintSourceInRanges(TextSource& source, int ranges, LintStorage& storage,
                               LintSink& sink) {
  Lint lint = StartLint(storage, sink, ColumnEncoding::kBytes);
  if (!ReadText(lint, source, ranges)) return lint.summary;
  lint.summary.readable = true;
  SummariseCounts(lint);
  return lint.summary;
}

LintSummary LintSource(TextSource& source, LintStorage& storage, LintSink& sink) {
  // In order: an editor's buffer is linted on each change, and its memory stays flat.
  return LintSourceInRanges(source, 1, storage, sink);
}

namespace {

// Closes the text. False when another program changed it while it was read.
bool CloseText(FileText& file) {
  const bool unchanged = !file.ChangedSinceOpen();
  file.Close();
  return unchanged;
}

// Lints storage.file once opened was tried, its columns counted as columns says.
LintSummary LintFile(bool opened, LintStorage& storage, LintSink& sink, ColumnEncoding columns) {
  Lint lint = StartLint(storage, sink, columns);
  if (!opened) {
    Say(lint, Severity::kError, FindingKind::kCantOpen, {0, 0, 0}, "cannot open the text: %s",
        std::strerror(errno));
    return lint.summary;
  }
  if (!ReadText(lint, storage.file)) {
    CloseText(storage.file);
    return lint.summary;
  }
  // orvcat fails a run over a text that changes while it reads it.
  lint.summary.readable = CloseText(storage.file);
  if (!lint.summary.readable) {
    Say(lint, Severity::kError, FindingKind::kCantRead, {0, 0, 0},
        "cannot read the text: another program changed it while it was read");
  }
  SummariseCounts(lint);
  return lint.summary;
}

}  // namespace

LintSummary LintText(const char* path, LintStorage& storage, LintSink& sink,
                     ColumnEncoding columns) {
  return LintFile(storage.file.Open(path), storage, sink, columns);
}

LintSummary LintDescriptor(int fd, LintStorage& storage, LintSink& sink, ColumnEncoding columns) {
  return LintFile(storage.file.OpenDescriptor(fd), storage, sink, columns);
}

}  // namespace orvcat::lint
