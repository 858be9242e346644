#include "lint/lint_run.h"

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

// Ends the text where reads ended it; their lines count from line_base + 1.
void EndText(Lint& lint, const MarkerReads& reads, int64_t line_base) {
  const TextPlace end{line_base + reads.line, ReadsColumn(reads), ReadsOffset(reads)};
  // A text that ends with its LF has no line after it; editors know the last line only.
  const bool past_last_line = reads.subAt < 0 && end.column == 1 && end.line > 1;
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
  if (reads.subAt < 0 || !CanReadAhead(reads)) return;
  const TextTail tail =
      ReadTail(lint.s.scratch, sizeof lint.s.scratch, *reads.file, reads.subAt + 1);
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
  return Lint{storage, sink,      {},   {},      nullptr,        columns, false, false,
              false,   {0, 0, 0}, '\0', nullptr, &storage.reads, 0,       1};
}

// A lint that only checks single reads, on one thread of many: it touches nothing of storage.
Lint StartProbe(LintStorage& storage, LintSink& sink) {
  return Lint{storage,        sink,  {},    {},        nullptr, ColumnEncoding::kBytes,
              false,          false, false, {0, 0, 0}, '\0',    nullptr,
              &storage.reads, 0,     1};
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
  Lint* lint;
  LintStorage* storage;
  int64_t firstCr;
  bool* crNoted;
};

// Whether a range keeps read: a marker read, or one whose checks find anything. The checks
// of a read that files nothing look at the read alone, so they are made again in text order
// only for the reads that give a finding; what the group names in those findings comes then.
bool ReadMatters(const TextRead& read, void* context) {
  if (IsMarkerRead({read.text, static_cast<size_t>(read.length)})) return true;
  CountingSink counted;
  Lint probe = StartProbe(*static_cast<RangesContext*>(context)->storage, counted);
  CheckPassedOver(probe, read);
  CheckHiddenMarkers(probe, read);
  return counted.count > 0;
}

void TakeFirstRangeRead(const TextRead& read, const MarkerReads& reads, void* context) {
  auto& c = *static_cast<RangesContext*>(context);
  c.lint->reads = &reads;
  TakeRead(*c.lint, read, c.firstCr, *c.crNoted);
}

// Reads source from its start in order, from the one MarkerReads of the lint.
bool LintReadsInOrder(Lint& lint, TextSource& source, int64_t first_cr, bool& cr_noted) {
  MarkerReads& reads = lint.s.reads;
  lint.reads = &reads;
  StartReads(reads, source, 0, 1, 0, true);
  reads.findLoneCrs = !lint.oneLine;
  TextRead read{};
  for (;;) {
    const ReadStep step = NextRead(reads, &read);
    if (step == ReadStep::kEnd) break;
    if (step == ReadStep::kReadError) {
      Say(lint, Severity::kError, FindingKind::kCantRead,
          {reads.line, ReadsColumn(reads), ReadsOffset(reads)}, "cannot read the text: %s",
          std::strerror(reads.error));
      return false;
    }
    TakeRead(lint, read, first_cr, cr_noted);
  }
  if (!cr_noted) NoteCrLines(lint, first_cr);
  EndText(lint, reads, 0);
  return true;
}

// Reads source from its start in ranges side by side, the first range's reads taken as they
// come, and then the reads the others kept, in text order, each range's lines counted on from
// the line feeds of the ranges before it.
enum class RangedLint { kRead, kFailed, kNotRanged };

RangedLint LintReadsInRanges(Lint& lint, TextSource& source, int ranges, int64_t first_cr,
                             bool& cr_noted) {
  RangedReads& ranged = lint.s.ranged;
  RangesContext context{&lint, &lint.s, first_cr, &cr_noted};
  if (!ReadInRanges(ranged, source, ranges, ReadMatters, TakeFirstRangeRead, &context,
                    lint.s.scratch, sizeof lint.s.scratch)) {
    return RangedLint::kNotRanged;
  }
  int64_t line_base = 0;
  for (int i = 0; i < ranged.count; ++i) {
    ReadRange& range = ranged.ranges[static_cast<size_t>(i)];
    // Its reads as they ended: a 0x1A that ends the text is known to the reads before it.
    lint.reads = range.reads.get();
    ForEachKept(range, line_base,
                [&](const TextRead& read) { TakeRead(lint, read, first_cr, cr_noted); });
    const MarkerReads* ended = range.reads.get();
    if (range.full) {
      // No room for more of its reads: the rest of the range is read here, in order.
      MarkerReads& rest = lint.s.reads;
      lint.reads = &rest;
      StartReads(rest, source, range.resumeAt, line_base + range.resumeLine, range.resumeLineBegin,
                 true);
      rest.findLoneCrs = true;
      rest.endAt = range.reads->endAt;
      TextRead read{};
      range.step = ReadStep::kRead;
      while (range.step == ReadStep::kRead) {
        range.step = NextRead(rest, &read);
        if (range.step == ReadStep::kRead) TakeRead(lint, read, first_cr, cr_noted);
      }
      ended = &rest;
      line_base = 0;  // its lines count from the text's start
    }
    const MarkerReads& reads = *ended;
    if (range.step == ReadStep::kReadError) {
      Say(lint, Severity::kError, FindingKind::kCantRead,
          {line_base + reads.line, ReadsColumn(reads), ReadsOffset(reads)},
          "cannot read the text: %s", std::strerror(reads.error));
      return RangedLint::kFailed;
    }
    if (ReadsEndText(reads, range.step) || i + 1 == ranged.count) {
      if (!cr_noted) NoteCrLines(lint, first_cr);
      EndText(lint, reads, line_base);
      return RangedLint::kRead;
    }
    line_base += reads.line - 1;
  }
  return RangedLint::kRead;
}

// Reads source from its start and reports what its reads show: a large text in ranges side
// by side, as orvcat reads it, at most ranges_most of them (0: as PlanScan plans). False:
// reading it failed before its end, which is reported.
bool LintReads(Lint& lint, TextSource& source, int ranges_most = 0) {
  lint.source = &source;
  CheckTextStart(lint, source);
  const int64_t first_cr = FirstCrOfCrLines(lint, source);
  lint.oneLine = first_cr >= 0;
  bool cr_noted = !lint.oneLine;
  // A text read as one line has no line start to cut it at.
  const int ranges = lint.oneLine ? 1 : ranges_most > 0 ? ranges_most : PlanScan(source).ranges;
  if (ranges > 1) {
    const RangedLint ranged = LintReadsInRanges(lint, source, ranges, first_cr, cr_noted);
    if (ranged != RangedLint::kNotRanged) return ranged == RangedLint::kRead;
  }
  return LintReadsInOrder(lint, source, first_cr, cr_noted);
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
  if (!LintReads(lint, source, ranges)) return lint.summary;
  lint.summary.readable = true;
  SummariseCounts(lint);
  return lint.summary;
}

LintSummary LintSource(TextSource& source, LintStorage& storage, LintSink& sink) {
  // In order: an editor's buffer is linted on each change, and its memory stays flat.
  return LintSourceInRanges(source, 1, storage, sink);
}

namespace {

// Lints storage.file once opened was tried, its columns counted as columns says.
LintSummary LintFile(bool opened, LintStorage& storage, LintSink& sink, ColumnEncoding columns) {
  Lint lint = StartLint(storage, sink, columns);
  if (!opened) {
    Say(lint, Severity::kError, FindingKind::kCantOpen, {0, 0, 0}, "cannot open the text: %s",
        std::strerror(errno));
    return lint.summary;
  }
  if (!LintReads(lint, storage.file)) {
    CloseReads(storage.file);
    return lint.summary;
  }
  // orvcat fails a run over a text that changes while it reads it.
  lint.summary.readable = CloseReads(storage.file);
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
