#include "lint/lint_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "common/name_escape.h"
#include "lint/early_end.h"
#include "lint/marker_shape.h"
#include "lint/quoted_name.h"
#include "run/duplicate_names.h"
#include "run/item_limits.h"
#include "run/marker_name.h"
#include "scan/read_rules.h"
#include "run/stop_texts.h"

namespace orvcat::lint {
namespace {

struct Place {
  int64_t line;
  int64_t column;
};

// The counts a catalog run tests its limits on, kept on past the run's first stop.
struct Counts {
  LimitCounts limits;
  int64_t menu;
  int64_t menuUntested;  // T records put into the main menu after its last test
  bool groupOpen;        // a T item opened the group
  bool groupBroken;      // the open group's limit is reported
  bool strayLost;        // the M items before the first T item never reach the catalog
  bool stopped;          // the break where orvcat stops is reported
  bool topNoted;         // the items counted at the first T + A break are noted
  NamedItem head;        // the open group's T item, or the first M item before any T item
};

struct Lint {
  LintStorage& s;
  LintSink& sink;
  Counts c;
  LintSummary summary;
  bool oneLine;  // lines end in CR alone, and orvcat reads the text as one line
  bool filed;    // a marker line was filed
  // The marker line being filed, whose findings at its place name its record.
  Place recordAt;
  char recordKind;
  const char* recordName;
};

// A finding at at, its message still to be written. Not zero-filled: the message is written
// over it, and a text may hold a finding on every line.
Finding FindingAt(Severity severity, FindingKind kind, Place at) {
  Finding finding;
  finding.line = at.line;
  finding.column = at.column;
  finding.severity = severity;
  finding.kind = kind;
  finding.tableRow = false;
  return finding;
}

void Tell(Lint& lint, Finding& finding) {
  const bool ofRecord = lint.recordKind != '\0' && finding.line == lint.recordAt.line &&
                        finding.column == lint.recordAt.column;
  finding.recordKind = ofRecord ? lint.recordKind : '\0';
  if (ofRecord) {
    std::memcpy(finding.recordName, lint.recordName, sizeof finding.recordName);
  } else {
    finding.recordName[0] = '\0';
  }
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

// The warning about a marker line's shape, with whether the line is surely a table row: an
// editor offers a fix for that.
void SayShape(Lint& lint, const MarkerShape& shape, Place at) {
  Finding finding = FindingAt(Severity::kWarning, shape.kind, at);
  const size_t length = std::min(std::strlen(shape.message), sizeof finding.message - 1);
  std::memcpy(finding.message, shape.message, length);
  finding.message[length] = '\0';
  finding.length = static_cast<int>(length);
  finding.tableRow = shape.tableRow;
  Tell(lint, finding);
}

// Reports a broken limit in sentence: where orvcat stops, behind orvcat's own text.
void Break(Lint& lint, FindingKind kind, RunStop stop, Place at, const char* sentence) {
  if (lint.c.stopped) {
    Say(lint, Severity::kError, kind, at, "%s", sentence);
    return;
  }
  lint.c.stopped = true;
  const StopValues values{"", static_cast<int16_t>(lint.c.limits.a),
                          static_cast<int32_t>(lint.c.limits.t), ""};
  char text[kStopTextStorage];
  FormFirstStopLine(stop, values, text);
  const size_t n = std::strlen(text);
  const bool endsSentence = n > 0 && text[n - 1] == '.';
  Say(lint, Severity::kError, kind, at, "orvcat stops here: %s%s%s", text,
      endsSentence ? " " : ". ", sentence);
}

// A count taken past its limit, said one way for every limit: "SUBJECT takes WHAT to COUNT,
// K past the limit of MAX", with named (the counts by name) where orvcat stops.
struct OverLimit {
  const char* subject;
  const char* what;
  int64_t count;
  int max;
  const char* named;  // "A 1, T 6", or ""
  const char* where;  // " at the end of the text", or ""
};

void ReportOverLimit(Lint& lint, FindingKind kind, RunStop stop, Place at, const OverLimit& o) {
  const bool named = !lint.c.stopped && o.named[0] != '\0';
  char sentence[kMessageStorage];
  std::snprintf(sentence, sizeof sentence, "%s takes %s to %lld%s%s%s, %lld past the limit of %d%s",
                o.subject, o.what, static_cast<long long>(o.count), named ? " (" : "",
                named ? o.named : "", named ? ")" : "", static_cast<long long>(o.count - o.max),
                o.max, o.where);
  Break(lint, kind, stop, at, sentence);
}

// "K item", the subject of a break.
struct ItemSubject {
  char text[8];
  explicit ItemSubject(char kind) { std::snprintf(text, sizeof text, "%c item", kind); }
};

NamedItem Named(char kind, const char* name, Place at) {
  NamedItem item{};
  std::memcpy(item.name, name, sizeof item.name);
  item.kind = kind;
  item.line = at.line;
  item.column = at.column;
  return item;
}

// Index of the first item of book that a reader cannot tell from the item of kind named name,
// or -1.
template <int Capacity>
int FindName(const NameBook<Capacity>& book, char kind, const char* name) {
  for (int i = 0; i < book.count; ++i) {
    if (IsDuplicateName(book.items[i].kind, book.items[i].name, kind, name)) return i;
  }
  return -1;
}

void WarnTwice(Lint& lint, const NamedItem& first, Place at) {
  const Quoted quoted(first.name);
  char subject[sizeof quoted.text + 8];  // "K item " and the quoted name
  std::snprintf(subject, sizeof subject, "%c item %s", first.kind, quoted.text);
  char message[kMessageStorage];
  FormatDuplicateName(message, sizeof message, subject, first.kind, first.line);
  Say(lint, Severity::kWarning, FindingKind::kDuplicateName, at, "%s", message);
  Say(lint, Severity::kNote, FindingKind::kDuplicateName, {first.line, first.column},
      "the first %c item %s", first.kind, quoted.text);
}

// Warns when name is already in book, then keeps it while the book has room.
template <int Capacity>
void CheckTwice(Lint& lint, NameBook<Capacity>& book, char kind, const char* name, Place at) {
  if (const int first = FindName(book, kind, name); first >= 0)
    WarnTwice(lint, book.items[first], at);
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
  // In orvcat's order: its message gives the A count first.
  char named[64];
  std::snprintf(named, sizeof named, "A %lld, T %lld", static_cast<long long>(c.limits.a),
                static_cast<long long>(c.limits.t));
  ReportOverLimit(
      lint, FindingKind::kTopLimit, kind == 'T' ? RunStop::kTopLimitAtT : RunStop::kTopLimitAtA, at,
      {ItemSubject(kind).text, "T + A", c.limits.a + c.limits.t, kTopItemsMax, named, ""});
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
  ReportOverLimit(
      lint, FindingKind::kCsaLimit, RunStop::kCsaFull, at,
      {ItemSubject(kind).text, "the C, S and A items", lint.c.limits.csa, kCsaCapacity, "", ""});
}

// Counts the open group into the main menu, as a catalog run closes it, and reports the group
// whose M records take the menu past its limit.
void ReportGroupClose(Lint& lint, Place at, bool at_end) {
  Counts& c = lint.c;
  const GroupClose close = CloseGroupCounts(c.menu, c.limits.group);
  const int64_t before = c.menu + 1;  // with the group's T record, never tested
  const int64_t after = close.menuAfter;
  c.menu = after;
  // The limit is tested at M records only: a group without any adds a T record untested.
  c.menuUntested = c.limits.group == 0 ? c.menuUntested + 1 : 0;
  if (close.breakingM == 0) return;
  const char* headName = c.groupOpen ? c.head.name : "";
  const Quoted group(headName);
  char subject[sizeof group.text + 16];
  if (c.groupOpen) {
    std::snprintf(subject, sizeof subject, "Closing group %s", group.text);
  } else {
    std::snprintf(subject, sizeof subject, "Closing the M items of a text without T items");
  }
  ReportOverLimit(lint, FindingKind::kMenuLimit, RunStop::kMenuLimit, at,
                  {subject, "the main menu", after, kMenuRecordsMax, "",
                   at_end ? " at the end of the text" : ""});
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
  const int64_t k = close.breakingM - 1;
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
  char what[sizeof head.text + 8];
  if (c.groupOpen) {
    std::snprintf(what, sizeof what, "group %s", head.text);
  } else {
    std::snprintf(what, sizeof what, "the M items before the first T item");
  }
  ReportOverLimit(lint, FindingKind::kGroupLimit, RunStop::kGroupLimit, at,
                  {"M item", what, c.limits.group, kGroupItemsMax, "", ""});
  Say(lint, Severity::kNote, FindingKind::kGroupLimit, {c.head.line, c.head.column},
      c.groupOpen ? "group %s begins here and holds %s"
                  : "the M items before the first T item begin here (the first is %s); they "
                    "are %s",
      head.text, total);
}

// Reports a count that the item of kind at takes past max.
void ReportCountBreak(Lint& lint, char kind, const char* what, int64_t count, int max,
                      FindingKind finding, RunStop stop, Place at) {
  ReportOverLimit(lint, finding, stop, at, {ItemSubject(kind).text, what, count, max, "", ""});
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

void FileM(Lint& lint, const char* name, const TextRead& read, Place at, const ItemBreaks& broken) {
  Counts& c = lint.c;
  if (c.limits.group > lint.summary.largestGroup) KeepLargestGroup(lint);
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

// Closes the open group, as a T item does before it is counted, and opens the T item's; its M
// items are counted from 0 as CountItem counts the T item.
void OpenGroup(Lint& lint, const char* name, Place at) {
  Counts& c = lint.c;
  if (c.groupOpen) ReportGroupClose(lint, at, false);
  c.groupOpen = true;
  c.groupBroken = false;
  lint.s.groupNames.count = 0;
  c.head = Named('T', name, at);
}

// What the author likely did not mean in the marker line of read, whose name is name: where
// the read begins, how it files its item (one warning at most), and what became of the name.
void CheckMarkerLine(Lint& lint, const char* name, const TextRead& read, Place at) {
  const char kind = read.text[1];
  const int nameLength = static_cast<int>(std::strlen(name));
  if (!read.lineStart && !lint.oneLine) {
    Say(lint, Severity::kWarning, FindingKind::kMidLineMarker, at,
        "'|%c' begins a read here, in the middle of a long line that orvcat reads %d "
        "characters at a time, and orvcat files it as %c item %s",
        kind, kReadLength, kind, Quoted(name).text);
  } else if (read.length == kReadLength && read.lineGoesOn && !lint.oneLine) {
    Say(lint, Severity::kWarning, FindingKind::kLongMarkerLine, at,
        "marker line longer than %d characters: the %c item's offset %lld falls inside the line, "
        "at column %lld",
        kReadLength, kind, static_cast<long long>(read.position),
        static_cast<long long>(read.column + kReadLength));
  }
  if (read.lineStart) {
    const MarkerShape shape = DescribeMarkerShape(read, name);
    if (shape.found) {
      SayShape(lint, shape, at);
      // That warning names what is stored, cut or empty as it may be.
      if (shape.kind == FindingKind::kKindWithoutBar) return;
    }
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

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The warning's text after the letter, for a '|' behind the blanks and tabs text[0..n).
std::string_view BehindLeadText(const char* text, int n) {
  bool blanks = false;
  bool tabs = false;
  for (int i = 0; i < n; ++i) (text[i] == '\t' ? tabs : blanks) = true;
  if (blanks && tabs) {
    return "' behind leading blanks and tabs: a marker line begins in column 1, so orvcat "
           "passes over this line";
  }
  return tabs ? "' behind leading tabs: a marker line begins in column 1, so orvcat passes over "
                "this line"
              : "' behind leading blanks: a marker line begins in column 1, so orvcat passes "
                "over this line";
}

// "||" and a kind letter and '|' at a line start: a marker line with one bar too many.
bool IsDoubledBar(const TextRead& read) {
  return read.length >= 4 && read.text[0] == kMarkerBar && read.text[1] == kMarkerBar &&
         IsKindLetter(read.text[2]) && read.text[3] == kMarkerBar;
}

// A line that begins like a marker line, "|m|", "|X|", "||M|" or one behind blanks, but
// which the run passes over. Table rules ("|---|", "| a |") have no letter right after the '|'.
void CheckPassedOver(Lint& lint, const TextRead& read) {
  if (!read.lineStart) return;
  const Place at{read.line, read.column};
  if (IsDoubledBar(read)) {
    WarnWithLetter(lint, FindingKind::kDoubledBar, at, "'||", read.text[2],
                   "|' begins with two bars, so orvcat passes over this line and the item is "
                   "lost; a marker line begins with one");
    return;
  }
  int i = 0;
  while (i < read.length && (read.text[i] == ' ' || read.text[i] == '\t')) ++i;
  if (i + 1 >= read.length || read.text[i] != '|' || !IsLetter(read.text[i + 1])) return;
  const char after = i + 2 < read.length ? read.text[i + 2] : '\n';
  if (after != '|' && after != '\n') return;
  const char letter = read.text[i + 1];
  if (i > 0) {
    WarnWithLetter(lint, FindingKind::kPassedOver, at, "'|", letter, BehindLeadText(read.text, i));
  } else {
    WarnWithLetter(lint, FindingKind::kPassedOver, at, "'", letter,
                   "' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat passes "
                   "over this line");
  }
}

bool IsMarker(const TextRead& read) {
  return read.length >= 2 && read.text[0] == kMarkerBar && IsKindLetter(read.text[1]);
}

void EndText(Lint& lint) {
  const TextReads& reads = lint.s.reads;
  const Place end{reads.line, ReadsColumn(reads)};
  // A text that ends with its LF has no line after it; editors know the last line only.
  const bool pastLastLine = reads.subAt < 0 && end.column == 1 && end.line > 1;
  const Place lastLine = pastLastLine ? Place{end.line - 1, 1} : end;
  if (!lint.filed) {
    // Of the text as a whole: an empty text has no line to stand on.
    Say(lint, Severity::kWarning, FindingKind::kNoMarkerLines, {0, 0},
        "the text holds no marker line: orvcat builds a catalog of one T record without a name");
  }
  ReportGroupClose(lint, lastLine, true);
  // What follows the 0x1A cannot be looked at again in a pipe.
  if (reads.subAt < 0 || !CanReadAhead(reads)) return;
  const EarlyEndTexts texts =
      DescribeEarlyEnd(ReadTail(lint.s.ahead, *reads.file, reads.subAt + 1));
  if (!texts.warned) return;
  Say(lint, Severity::kWarning, FindingKind::kEarlyEnd, end, "%s", texts.warning);
  if (texts.noted) Say(lint, Severity::kNote, FindingKind::kEarlyEnd, end, "%s", texts.note);
}

// Where the first CR of a text without any LF stands, its lines ended by CR alone; -1 when
// the text has a LF, or no CR before its end, or cannot be read again (a pipe). Reads up to
// the first LF, so little of a text with LFs.
int64_t FirstCrOfCrLines(Lint& lint, TextSource& source) {
  if (source.Size() < 0) return -1;
  char* buffer = lint.s.ahead.buffer;
  int64_t firstCr = -1;
  for (int64_t offset = 0;;) {
    const long n = source.ReadAt(buffer, sizeof lint.s.ahead.buffer, offset);
    if (n <= 0) return firstCr;
    const auto size = static_cast<size_t>(n);
    const void* sub = std::memchr(buffer, kEndOfText, size);
    const size_t end =
        sub == nullptr ? size : static_cast<size_t>(static_cast<const char*>(sub) - buffer);
    if (std::memchr(buffer, '\n', end) != nullptr) return -1;
    if (firstCr < 0) {
      if (const void* cr = std::memchr(buffer, '\r', end)) {
        firstCr = offset + (static_cast<const char*>(cr) - buffer);
      }
    }
    if (sub != nullptr) return firstCr;
    offset += n;
  }
}

// Warns, at its first CR, that a text whose lines end in CR alone is one line to orvcat.
bool NoteCrLines(Lint& lint, int64_t first_cr) {
  Say(lint, Severity::kWarning, FindingKind::kCrLineEnds, {1, first_cr + 1},
      "the lines of this text end in CR alone, and no LF: orvcat, which reads up to a LF, reads "
      "the whole text as one line and files only the marker lines that begin a read of %d "
      "characters",
      kReadLength);
  return true;
}

// Warns about each marker in read that a lone CR hides from orvcat.
void CheckHiddenMarkers(Lint& lint, const TextRead& read) {
  if (!read.crInside) return;
  for (int j = NextHiddenMarker(read, 0); j >= 0; j = NextHiddenMarker(read, j + 1)) {
    const char kind = j + 1 < read.length ? read.text[j + 1] : read.after;
    WarnWithLetter(lint, FindingKind::kLoneCr, {read.line, read.column + j}, "'|", kind,
                   "' follows a CR without a LF, where orvcat sees no line start: the item is "
                   "lost; end the line before it with CR LF or LF");
  }
}

// Begins a lint with empty name books.
Lint StartLint(LintStorage& storage, LintSink& sink) {
  storage.groupNames.count = 0;
  storage.tNames.count = 0;
  storage.nNames.count = 0;
  storage.cNames.count = 0;
  storage.topItems.count = 0;
  return Lint{storage, sink, {}, {}, false, false, {0, 0}, '\0', nullptr};
}

// Reads source from its start and reports what its reads show. False: reading it failed
// before its end, which is reported.
bool LintReads(Lint& lint, TextSource& source) {
  TextReads& reads = lint.s.reads;
  const int64_t firstCr = FirstCrOfCrLines(lint, source);
  lint.oneLine = firstCr >= 0;
  bool crNoted = !lint.oneLine;
  StartReads(reads, source, 0, 1, 0, true);
  reads.findLoneCrs = !lint.oneLine;
  TextRead read{};
  for (;;) {
    const ReadStep step = NextRead(reads, &read);
    if (step == ReadStep::kEnd) break;
    if (step == ReadStep::kReadError) {
      Say(lint, Severity::kError, FindingKind::kCantRead, {reads.line, ReadsColumn(reads)},
          "cannot read the text: %s", std::strerror(reads.error));
      return false;
    }
    // In text order: after the findings of the reads before it.
    if (!crNoted && read.start > firstCr) crNoted = NoteCrLines(lint, firstCr);
    if (IsMarker(read)) {
      FileMarker(lint, read);
    } else {
      CheckPassedOver(lint, read);
    }
    if (!lint.oneLine) CheckHiddenMarkers(lint, read);
  }
  if (!crNoted) NoteCrLines(lint, firstCr);
  EndText(lint);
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
}

}  // namespace

LintSummary LintSource(TextSource& source, LintStorage& storage, LintSink& sink) {
  Lint lint = StartLint(storage, sink);
  if (!LintReads(lint, source)) return lint.summary;
  lint.summary.readable = true;
  SummariseCounts(lint);
  return lint.summary;
}

LintSummary LintText(const char* path, LintStorage& storage, LintSink& sink) {
  Lint lint = StartLint(storage, sink);
  if (!storage.file.Open(path)) {
    Say(lint, Severity::kError, FindingKind::kCantOpen, {0, 0}, "cannot open the text: %s",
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
    Say(lint, Severity::kError, FindingKind::kCantRead, {0, 0},
        "cannot read the text: another program changed it while it was read");
  }
  SummariseCounts(lint);
  return lint.summary;
}

}  // namespace orvcat::lint
