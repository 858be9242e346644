#include "lint/lint_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "dump/name_escape.h"
#include "lint/stop_texts.h"
#include "scan/item_limits.h"
#include "scan/marker_name.h"

namespace orvcat::lint {
namespace {

// A record's offset holds 32 bits.
constexpr int64_t kOffsetMax = std::numeric_limits<int32_t>::max();

struct Place {
  int64_t line;
  int64_t column;
};

// The counts a catalog run tests its limits on, kept on past the run's first stop.
struct Counts {
  LimitCounts limits;
  int64_t menu;
  bool groupOpen;    // a T item opened the group
  bool groupBroken;  // the open group's limit is reported
  bool strayLost;    // the M items before the first T item never reach the catalog
  bool stopped;      // the break where orvcat stops is reported
  bool topNoted;     // the items counted at the first T + A break are noted
  NamedItem head;    // the open group's T item, or the first M item before any T item
};

struct Lint {
  LintStorage& s;
  LintSink& sink;
  Counts c;
  LintSummary summary;
};

// A quoted, escaped name for a message.
struct Quoted {
  char text[dump::kEscapedNameStorage + 2];
  explicit Quoted(const char* name) {
    text[0] = '"';
    const int n = dump::EscapeName(name, text + 1);
    text[n + 1] = '"';
    text[n + 2] = '\0';
  }
};

// A finding at at, its message still to be written. Not zero-filled: the message is written
// over it, and a text may hold a finding on every line.
Finding FindingAt(Severity severity, FindingKind kind, Place at) {
  Finding finding;
  finding.line = at.line;
  finding.column = at.column;
  finding.severity = severity;
  finding.kind = kind;
  return finding;
}

void Tell(Lint& lint, const Finding& finding) {
  if (finding.severity == Severity::kError) ++lint.summary.errors;
  if (finding.severity == Severity::kWarning) ++lint.summary.warnings;
  lint.sink.Report(finding);
}

void Say(Lint& lint, Severity severity, FindingKind kind, Place at, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

void Say(Lint& lint, Severity severity, FindingKind kind, Place at, const char* format, ...) {
  Finding finding = FindingAt(severity, kind, at);
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(finding.message, sizeof finding.message, format, args);
  va_end(args);
  finding.length = length < 0 ? 0 : std::min(length, kMessageStorage - 1);
  if (length < 0) finding.message[0] = '\0';
  Tell(lint, finding);
}

// A warning whose message is before, letter and after, made without printf: such warnings may
// stand on every line of a text, and printf took more time than reading it.
void WarnWithLetter(Lint& lint, FindingKind kind, Place at, std::string_view before, char letter,
                    std::string_view after) {
  Finding finding = FindingAt(Severity::kWarning, kind, at);
  // Cut as vsnprintf cuts, though the messages given fit.
  const size_t room = kMessageStorage - 1;
  before = before.substr(0, room);
  after = after.substr(0, room - before.size() - (before.size() < room ? 1 : 0));
  char* end = std::copy(before.begin(), before.end(), finding.message);
  if (before.size() < room) *end++ = letter;
  end = std::copy(after.begin(), after.end(), end);
  *end = '\0';
  finding.length = static_cast<int>(end - finding.message);
  Tell(lint, finding);
}

// Reports a broken limit: where orvcat stops, with orvcat's own text; later, with later.
void Break(Lint& lint, FindingKind kind, RunStop stop, Place at, const char* later) {
  if (lint.c.stopped) {
    Say(lint, Severity::kError, kind, at, "%s", later);
    return;
  }
  lint.c.stopped = true;
  char text[kStopTextStorage];
  FirstStopText(stop, static_cast<int16_t>(lint.c.limits.a), static_cast<int32_t>(lint.c.limits.t),
                text);
  Say(lint, Severity::kError, kind, at, "orvcat stops here: %s", text);
}

NamedItem Named(char kind, const char* name, Place at) {
  NamedItem item{};
  std::memcpy(item.name, name, sizeof item.name);
  item.kind = kind;
  item.line = at.line;
  item.column = at.column;
  return item;
}

// Index of the first item of book named name, or -1; an empty name is never looked for.
template <int Capacity>
int FindName(const NameBook<Capacity>& book, const char* name) {
  if (name[0] == '\0') return -1;
  for (int i = 0; i < book.count; ++i) {
    if (std::strcmp(book.items[i].name, name) == 0) return i;
  }
  return -1;
}

void WarnTwice(Lint& lint, const NamedItem& first, Place at, const char* where) {
  const Quoted quoted(first.name);
  Say(lint, Severity::kWarning, FindingKind::kDuplicateName, at,
      "%c item %s has the same name as the %c item of line %lld%s; a reader sees both", first.kind,
      quoted.text, first.kind, static_cast<long long>(first.line), where);
  Say(lint, Severity::kNote, FindingKind::kDuplicateName, {first.line, first.column},
      "the first %c item %s", first.kind, quoted.text);
}

// Warns when name is already in book, then keeps it while the book has room.
template <int Capacity>
void CheckTwice(Lint& lint, NameBook<Capacity>& book, char kind, const char* name, Place at) {
  if (const int first = FindName(book, name); first >= 0)
    WarnTwice(lint, book.items[first], at, "");
  if (book.count < Capacity) book.items[book.count++] = Named(kind, name, at);
}

// M items still to come before the next T item or the end of the text, counted by a second
// reader from where the first one stands; *t_line: the next T item's line, 0 without one.
// -1 when the text cannot be read ahead (a pipe).
int64_t CountMsAhead(Lint& lint, int64_t* t_line) {
  const TextReads& reads = lint.s.reads;
  *t_line = 0;
  if (!CanReadAhead(reads)) return -1;
  TextReads& ahead = lint.s.ahead;
  StartReads(ahead, *reads.file, ReadsOffset(reads), reads.line, reads.lineBegin, true);
  int64_t count = 0;
  TextRead read{};
  while (NextRead(ahead, &read) == ReadStep::kRead) {
    if (read.text[0] != '|' || read.length < 2) continue;
    if (read.text[1] == 'T') {
      *t_line = read.line;
      break;
    }
    if (read.text[1] == 'M') ++count;
  }
  return count;
}

void ReportTopBreak(Lint& lint, char kind, Place at) {
  Counts& c = lint.c;
  char later[kMessageStorage];
  std::snprintf(later, sizeof later,
                "%c item takes T + A to %lld (T %lld, A %lld), %lld past the limit of %d", kind,
                static_cast<long long>(c.limits.a + c.limits.t), static_cast<long long>(c.limits.t),
                static_cast<long long>(c.limits.a),
                static_cast<long long>(c.limits.a + c.limits.t - kTopItemsMax), kTopItemsMax);
  Break(lint, FindingKind::kTopLimit, kind == 'T' ? RunStop::kTopLimitAtT : RunStop::kTopLimitAtA,
        at, later);
  if (c.topNoted) return;
  c.topNoted = true;
  const NameBook<kTopItemsMax>& top = lint.s.topItems;
  for (int i = 0; i < top.count; ++i) {
    const NamedItem& item = top.items[i];
    Say(lint, Severity::kNote, FindingKind::kTopLimit, {item.line, item.column},
        "counted in T + A: %c item %s", item.kind, Quoted(item.name).text);
  }
}

// Keeps a T or A item of those the T + A limit counts.
void KeepTopItem(Lint& lint, char kind, const char* name, Place at) {
  NameBook<kTopItemsMax>& top = lint.s.topItems;
  if (top.count < kTopItemsMax) top.items[top.count++] = Named(kind, name, at);
}

void ReportCsaBreak(Lint& lint, char kind, Place at) {
  char later[kMessageStorage];
  std::snprintf(later, sizeof later, "%c item is C, S or A item %lld, past the %d the list holds",
                kind, static_cast<long long>(lint.c.limits.csa), kCsaCapacity);
  Break(lint, FindingKind::kCsaLimit, RunStop::kCsaFull, at, later);
}

// Moves the open group into the main menu, as the run's CloseGroup does, and reports the
// group whose M records take the menu past its limit.
void CloseGroup(Lint& lint, Place at) {
  Counts& c = lint.c;
  c.menu += 1;  // the group's T record, never tested
  const int64_t after = c.menu + c.limits.group;
  const bool broken = c.limits.group > 0 && after > kMenuRecordsMax;
  const int64_t before = c.menu;
  c.menu = after;
  if (!broken) return;
  const char* headName = c.groupOpen ? c.head.name : "";
  const Quoted group(headName);
  char later[kMessageStorage];
  std::snprintf(later, sizeof later,
                "closing group %s takes the main menu to %lld records, %lld past the limit of %d",
                group.text, static_cast<long long>(after),
                static_cast<long long>(after - kMenuRecordsMax), kMenuRecordsMax);
  Break(lint, FindingKind::kMenuLimit, RunStop::kMenuLimit, at, later);
  Say(lint, Severity::kNote, FindingKind::kMenuLimit, {c.head.line, c.head.column},
      c.groupOpen ? "group %s begins here, with %lld M items; the menu held %lld records before it"
                  : "the M items of a text without T items%s begin here, %lld of them; the menu "
                    "held %lld records before them",
      c.groupOpen ? group.text : "", static_cast<long long>(c.limits.group),
      static_cast<long long>(before - 1));
  // The record that breaks the limit, in the menu's order of the group's M items.
  if (c.limits.group > kSortIndexCapacity) return;
  const ItemRecord* sorted[kSortIndexCapacity];
  const auto n = static_cast<int16_t>(c.limits.group);
  for (int16_t i = 0; i < n; ++i) sorted[i] = &lint.s.group[i];
  SortByName(sorted, n);
  const int64_t k = before >= kMenuRecordsMax ? 0 : kMenuRecordsMax - before;
  const auto index = static_cast<int>(sorted[k] - lint.s.group);
  const NamedItem& item = lint.s.groupNames.items[index];
  Say(lint, Severity::kNote, FindingKind::kMenuLimit, {item.line, item.column},
      "M record %s is record %lld of the main menu", Quoted(item.name).text,
      static_cast<long long>(before + k + 1));
}

// Reports the group that the M item at at takes past the group limit, once for each group.
void ReportGroupBreak(Lint& lint, Place at) {
  Counts& c = lint.c;
  if (c.groupBroken) return;
  c.groupBroken = true;
  int64_t tLine = 0;
  const int64_t ahead = CountMsAhead(lint, &tLine);
  char total[96];
  if (ahead >= 0) {
    std::snprintf(total, sizeof total, "%lld M items, %lld past the limit of %d",
                  static_cast<long long>(c.limits.group + ahead),
                  static_cast<long long>(c.limits.group + ahead - kGroupItemsMax), kGroupItemsMax);
  } else {
    std::snprintf(total, sizeof total, "more M items than the limit of %d", kGroupItemsMax);
  }
  const Quoted head(c.head.name);
  char later[kMessageStorage];
  if (c.groupOpen) {
    std::snprintf(later, sizeof later, "the 90th M item of group %s, which holds %s", head.text,
                  total);
  } else {
    std::snprintf(later, sizeof later, "the 90th M item before the first T item: they are %s",
                  total);
  }
  Break(lint, FindingKind::kGroupLimit, RunStop::kGroupLimit, at, later);
  Say(lint, Severity::kNote, FindingKind::kGroupLimit, {c.head.line, c.head.column},
      c.groupOpen ? "group %s begins here and holds %s"
                  : "the M items before the first T item begin here (the first is %s); they "
                    "are %s",
      head.text, total);
}

// Reports a count that the item of kind at takes past max.
void ReportCountBreak(Lint& lint, char kind, const char* what, int64_t count, int max,
                      FindingKind finding, RunStop stop, Place at) {
  char later[kMessageStorage];
  std::snprintf(later, sizeof later, "%c item takes %s to %lld, %lld past the limit of %d", kind,
                what, static_cast<long long>(count), static_cast<long long>(count - max), max);
  Break(lint, finding, stop, at, later);
}

// Reports the limits that the item of kind at broke, in the order the run tests them; the
// counts already hold the item.
void ReportBreaks(Lint& lint, const ItemBreaks& broken, char kind, Place at) {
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
      default:
        break;
    }
  }
}

// Raises the counts for an item of kind as a catalog run does, and goes on past its stops.
void CountItem(LimitCounts& c, char kind) {
  switch (kind) {
    case 'M':
      ++c.group;
      return;
    case 'N':
      ++c.n;
      return;
    case 'T':
      ++c.t;
      return;
    case 'C':
      ++c.csa;
      ++c.ac;
      return;
    case 'S':
      ++c.csa;
      return;
    case 'A':
      ++c.a;
      ++c.ac;  // A items raise A + C but are not tested against it
      ++c.csa;
      return;
    default:
      return;
  }
}

// Keeps the names of an item of kind other than M, for the names a reader sees twice and the
// notes of the T + A limit.
void KeepNames(Lint& lint, char kind, const char* name, Place at) {
  switch (kind) {
    case 'T':
      KeepTopItem(lint, 'T', name, at);
      CheckTwice(lint, lint.s.tNames, 'T', name, at);
      return;
    case 'N':
      CheckTwice(lint, lint.s.nNames, 'N', name, at);
      return;
    case 'C':
      CheckTwice(lint, lint.s.cNames, 'C', name, at);
      return;
    case 'A':
      KeepTopItem(lint, 'A', name, at);
      return;
    default:
      return;
  }
}

void FileM(Lint& lint, const char* name, const TextRead& read, Place at, const ItemBreaks& broken) {
  Counts& c = lint.c;
  if (c.limits.group > lint.summary.largestGroup) lint.summary.largestGroup = c.limits.group;
  if (!c.groupOpen && c.limits.group == 1) {
    c.head = Named('M', name, at);
    int64_t tLine = 0;
    const int64_t more = CountMsAhead(lint, &tLine);
    c.strayLost = tLine > 0;
    if (c.strayLost && more == 0) {
      Say(lint, Severity::kWarning, FindingKind::kLostItems, at,
          "this M item comes before the first T item, on line %lld, and never reaches the catalog",
          static_cast<long long>(tLine));
    } else if (c.strayLost) {
      Say(lint, Severity::kWarning, FindingKind::kLostItems, at,
          "the %lld M items from here to the first T item, on line %lld, never reach the catalog",
          static_cast<long long>(more + 1), static_cast<long long>(tLine));
    }
  }
  ReportBreaks(lint, broken, 'M', at);
  // M items that never reach the catalog are never seen twice by a reader.
  NameBook<kGroupCapacity>& names = lint.s.groupNames;
  if (c.groupOpen || !c.strayLost) {
    if (const int first = FindName(names, name); first >= 0) {
      WarnTwice(lint, names.items[first], at, " in the same group");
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

// Closes the open group, as a T item does before it is counted, and opens the T item's.
void OpenGroup(Lint& lint, const char* name, Place at) {
  Counts& c = lint.c;
  if (c.groupOpen) CloseGroup(lint, at);
  c.groupOpen = true;
  c.groupBroken = false;
  c.limits.group = 0;
  lint.s.groupNames.count = 0;
  c.head = Named('T', name, at);
}

// What the author likely did not mean in the marker line of read, whose name is name.
void CheckMarkerLine(Lint& lint, const char* name, const TextRead& read, Place at) {
  const char kind = read.text[1];
  const int nameLength = static_cast<int>(std::strlen(name));
  if (!read.lineStart) {
    Say(lint, Severity::kWarning, FindingKind::kMidLineMarker, at,
        "'|%c' begins a read here, in the middle of a long line that orvcat reads 80 "
        "characters at a time, and orvcat files it as a marker line",
        kind);
  } else if (read.length == kPieceMax && read.lineGoesOn) {
    Say(lint, Severity::kWarning, FindingKind::kLongMarkerLine, at,
        "marker line longer than 80 characters: the %c item's offset %lld falls inside the line, "
        "at column %lld",
        kind, static_cast<long long>(read.position),
        static_cast<long long>(read.column + kPieceMax));
  }
  if (nameLength == 0) {
    Say(lint, Severity::kWarning, FindingKind::kEmptyName, at, "%c item without a name", kind);
    return;
  }
  if (name[nameLength - 1] == '\n') {
    Say(lint, Severity::kWarning, FindingKind::kUnclosedName, at,
        "no '|' closes the name of this %c item, so its name %s ends in a line feed", kind,
        Quoted(name).text);
    return;
  }
  constexpr int kNameEnd = 3 + kNameMax;
  if (nameLength < kNameMax || read.length <= kNameEnd) return;
  int lostEnd = kNameEnd;
  while (lostEnd < read.length && std::strchr("|\n", read.text[lostEnd]) == nullptr &&
         read.text[lostEnd] != '\0' && lostEnd - kNameEnd < kNameMax) {
    ++lostEnd;
  }
  if (lostEnd == kNameEnd) return;
  char lost[kNameStorage] = {};
  std::memcpy(lost, read.text + kNameEnd, static_cast<size_t>(lostEnd - kNameEnd));
  const bool more = lostEnd < read.length && std::strchr("|\n", read.text[lostEnd]) == nullptr &&
                    read.text[lostEnd] != '\0';
  Say(lint, Severity::kWarning, FindingKind::kCutName, at,
      "the name of this %c item is cut at 12 characters: %s is kept, %s%s is lost", kind,
      Quoted(name).text, Quoted(lost).text, more ? "..." : "");
}

void FileMarker(Lint& lint, const TextRead& read) {
  const char kind = read.text[1];
  char name[kNameStorage];
  ReadMarkerName(read.text, read.length, name);
  const Place at{read.line, read.column};
  if (!lint.c.stopped) {
    FiledMarker filed{kind, {}, read.position, read.line, read.column};
    std::memcpy(filed.name, name, sizeof filed.name);
    lint.sink.Filed(filed);
  }
  if (read.position > kOffsetMax) {
    char later[kMessageStorage];
    std::snprintf(later, sizeof later,
                  "marker line ends at offset %lld, past the %lld a catalog offset holds",
                  static_cast<long long>(read.position), static_cast<long long>(kOffsetMax));
    Break(lint, FindingKind::kOffsetLimit, RunStop::kTextTooLarge, at, later);
  }
  if (kind == 'T') OpenGroup(lint, name, at);
  const ItemBreaks broken = BrokenLimits(kind, lint.c.limits);
  CountItem(lint.c.limits, kind);
  if (kind == 'M') {
    FileM(lint, name, read, at, broken);
  } else {
    ReportBreaks(lint, broken, kind, at);
    KeepNames(lint, kind, name, at);
  }
  CheckMarkerLine(lint, name, read, at);
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A line that begins like a marker line, "|m|", "|X|" or one behind blanks, but which the
// run passes over. Table rules ("|---|", "| a |") have no letter right after the '|'.
void CheckPassedOver(Lint& lint, const TextRead& read) {
  if (!read.lineStart) return;
  int i = 0;
  while (i < read.length && (read.text[i] == ' ' || read.text[i] == '\t')) ++i;
  if (i + 1 >= read.length || read.text[i] != '|' || !IsLetter(read.text[i + 1])) return;
  const char after = i + 2 < read.length ? read.text[i + 2] : '\n';
  if (after != '|' && after != '\n') return;
  const char letter = read.text[i + 1];
  const Place at{read.line, read.column};
  if (i > 0) {
    WarnWithLetter(lint, FindingKind::kPassedOver, at, "'|", letter,
                   "' behind leading blanks: a marker line begins in column 1, so orvcat passes "
                   "over this line");
  } else {
    WarnWithLetter(lint, FindingKind::kPassedOver, at, "'", letter,
                   "' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat passes "
                   "over this line");
  }
}

bool IsMarker(const TextRead& read) {
  return read.length >= 2 && read.text[0] == '|' && read.text[1] != '\0' &&
         std::strchr("MNTCSA", read.text[1]) != nullptr;
}

void EndText(Lint& lint) {
  const TextReads& reads = lint.s.reads;
  const Place end{reads.line, ReadsColumn(reads)};
  CloseGroup(lint, end);
  // What follows the 0x1A cannot be looked at again in a pipe.
  if (reads.subAt < 0 || !CanReadAhead(reads)) return;
  const TextTail tail = ReadTail(lint.s.ahead, *reads.file, reads.subAt + 1);
  if (!tail.hasText && tail.markerLines == 0) return;
  Say(lint, Severity::kWarning, FindingKind::kEarlyEnd, end,
      "a 0x1A byte ends the text here; orvcat reads nothing after it, and %lld marker line%s "
      "follow%s",
      static_cast<long long>(tail.markerLines), tail.markerLines == 1 ? "" : "s",
      tail.markerLines == 1 ? "s" : "");
}

// Lints the text that storage's reads were started on, to its end. False after a failed read,
// which is reported.
bool LintReads(Lint& lint) {
  LintStorage& storage = lint.s;
  TextRead read{};
  for (;;) {
    const ReadStep step = NextRead(storage.reads, &read);
    if (step == ReadStep::kEnd) break;
    if (step == ReadStep::kReadError) {
      const TextReads& reads = storage.reads;
      Say(lint, Severity::kError, FindingKind::kCantRead, {reads.line, ReadsColumn(reads)},
          "cannot read the text: %s", std::strerror(reads.error));
      return false;
    }
    if (IsMarker(read)) {
      FileMarker(lint, read);
    } else {
      CheckPassedOver(lint, read);
    }
  }
  EndText(lint);
  return true;
}

void ResetNames(LintStorage& storage) {
  storage.groupNames.count = 0;
  storage.tNames.count = 0;
  storage.nNames.count = 0;
  storage.cNames.count = 0;
  storage.topItems.count = 0;
}

void SummarizeCounts(Lint& lint) {
  const Counts& c = lint.c;
  lint.summary.nItems = c.limits.n;
  lint.summary.topItems = c.limits.t + c.limits.a;
  lint.summary.acItems = c.limits.ac;
  lint.summary.menuRecords = c.menu;
  lint.summary.csaItems = c.limits.csa;
}

}  // namespace

LintSummary LintText(const char* path, LintStorage& storage, LintSink& sink) {
  Lint lint{storage, sink, {}, {}};
  ResetNames(storage);
  if (!OpenReads(storage.reads, storage.file, path)) {
    Say(lint, Severity::kError, FindingKind::kCantOpen, {0, 0}, "cannot open the text: %s",
        std::strerror(errno));
    return lint.summary;
  }
  if (!LintReads(lint)) {
    CloseReads(storage.file);
    return lint.summary;
  }
  // orvcat fails a run over a text that changes while it reads it.
  lint.summary.readable = CloseReads(storage.file);
  if (!lint.summary.readable) {
    Say(lint, Severity::kError, FindingKind::kCantRead, {0, 0},
        "cannot read the text: another program changed it while it was read");
  }
  SummarizeCounts(lint);
  return lint.summary;
}

LintSummary LintSource(TextSource& text, LintStorage& storage, LintSink& sink) {
  Lint lint{storage, sink, {}, {}};
  ResetNames(storage);
  StartReads(storage.reads, text, 0, 1, 0, true);
  lint.summary.readable = LintReads(lint);
  if (lint.summary.readable) SummarizeCounts(lint);
  return lint.summary;
}

}  // namespace orvcat::lint
