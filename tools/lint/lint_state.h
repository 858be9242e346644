// What one lint keeps while it reads a text, and how it says what it finds there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "lint/finding.h"
#include "lint/group_tracking.h"
#include "lint/lint_run.h"
#include "lint/marker_shape.h"
#include "run/run_stop.h"

namespace orvcat::lint {

// A line and byte column of the text, both from 1, and the raw offset of the byte there; all
// 0 for the text as a whole.
struct TextPlace {
  int64_t line;
  int64_t column;
  int64_t offset;
};

// The place of the first byte of read.
inline TextPlace PlaceOf(const TextRead& read) {
  return {read.line, read.column, read.start};
}

// The place of item's marker line.
inline TextPlace PlaceOfItem(const NamedItem& item) {
  return {item.line, item.column, item.offset};
}

// One lint of one text: its storage, where it reports, and what it counted so far.
struct Lint {
  LintStorage& s;
  LintSink& sink;
  Counts c;
  LintSummary summary;
  TextSource* source;      // the text, read again for the columns of columnEncoding
  ColumnEncoding columns;  // what the columns of the findings count
  bool utf16;              // the text looks like UTF-16
  bool oneLine;            // lines end in CR alone, and orvcat reads the text as one line
  bool filed;              // a marker line was filed
  // The marker line being filed, whose findings at its place name its record.
  TextPlace recordAt;
  char recordKind;
  const char* recordName;
  // Where the read after the one being taken begins, and its line.
  int64_t nextReadAt;
  int64_t nextReadLine;
};

// Reports a finding at at, its message made from format as printf makes it.
void Say(Lint& lint, Severity severity, FindingKind kind, const TextPlace& at, const char* format,
         ...) __attribute__((format(printf, 5, 6)));

// A warning whose message is before, letter and after, made without printf: such warnings may
// stand on every line of a text, and printf took more time than reading it.
void WarnWithLetter(Lint& lint, FindingKind kind, const TextPlace& at, std::string_view before,
                    char letter, std::string_view after);

// The warning about a marker line's shape, with whether the line is surely a table row: an
// editor offers a fix for that.
void SayShape(Lint& lint, const MarkerShape& shape, const TextPlace& at);

// Reports a broken limit in sentence: where orvcat stops, behind orvcat's own text.
void Break(Lint& lint, FindingKind kind, RunStop stop, TextPlace at, const char* sentence);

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

// Reports, as Break does, the count of o taken past its limit.
void ReportOverLimit(Lint& lint, FindingKind kind, RunStop stop, TextPlace at, const OverLimit& o);

// "K item", the subject of a break.
struct ItemSubject {
  char text[8];
  explicit ItemSubject(char kind) { std::snprintf(text, sizeof text, "%c item", kind); }
};

// The item of kind named name whose marker line stands at at.
NamedItem Named(char kind, const char* name, TextPlace at);

}  // namespace orvcat::lint
