// One finding of orvcat-lint (severity, kind, place, message) and the sink that takes it.
#pragma once

#include <cstdint>

#include "run/item_record.h"

namespace orvcat::lint {

enum class Severity { kError, kWarning, kNote };

// What a finding is about; its name is the "kind" of the JSON form.
enum class FindingKind {
  kCantOpen,             // the text cannot be opened
  kCantRead,             // reading the text failed
  kGroupLimit,           // a group of more than 89 M items
  kNLimit,               // an N item past the 99th
  kTopLimit,             // a T or A item that takes T + A past 6
  kAcLimit,              // a C item that takes A + C past 19
  kMenuLimit,            // a group whose close takes the main menu past 398 records
  kCsaLimit,             // a C, S or A item past the 400th
  kOffsetLimit,          // a marker line beyond the offsets a catalog holds
  kCutName,              // a name cut at 12 characters
  kUnclosedName,         // a name that ends in a line feed
  kEmptyName,            // a marker line without a name
  kPassedOver,           // a line that looks like a marker line and is passed over
  kLostItems,            // M items before the first T item
  kLongMarkerLine,       // a marker line of more than 80 characters
  kMidLineMarker,        // a marker that begins a read in the middle of a long line
  kEarlyEnd,             // a 0x1A byte that ends the text before its end
  kDuplicateName,        // a name a reader sees twice
  kKindWithoutBar,       // a marker line whose third character is not '|', a table row often
  kExtraCells,           // a marker line with more cells after its name
  kDoubledBar,           // "||" and a kind letter: passed over, the item is lost
  kBlankName,            // a name with a leading blank, trailing blanks or only blanks
  kControlInName,        // a name holding a control byte
  kLoneCr,               // a CR without a LF before a marker, which orvcat does not see
  kCrLineEnds,           // a text whose lines end in CR alone: orvcat reads one line
  kNoMarkerLines,        // a text without any marker line
  kControlBeforeMarker,  // a control byte before a '|' and a kind letter: passed over, lost
  kNulInMarker,          // a NUL in a marker line, which ends its name there
  kByteOrderMark,        // a UTF-8 byte order mark before the first marker line: it is lost
  kEarlyEndMarker,       // a 0x1A byte right before a marker: it is lost, and all after it
  kAmbiguousRow,         // a lower-case kind letter before more cells: a table row, or a typo
  kCrInMarkerLine,       // a CR without a LF after a marker line's name: its offset is late
  kUtf8InName,           // a name that holds UTF-8 bytes, which the DOS screen shows apart
};

inline constexpr int kMessageStorage = 320;

// One finding: where, how bad, what, and its message (without the location).
struct Finding {
  int64_t line;    // 1-based; 0 for the text as a whole
  int64_t column;  // 1-based byte column; 0 for the text as a whole
  Severity severity;
  FindingKind kind;
  int length;  // of message, without its NUL
  char message[kMessageStorage];
  // The record that the marker line at line and column files: its kind letter and stored
  // name; recordKind is NUL for a finding about no record.
  char recordKind;
  char recordName[kNameStorage];
  // A marker line that is surely a table row: one blank after its first '|' makes orvcat
  // pass over it, and moves no other read of its line.
  bool tableRow;
};

// A marker line that a catalog run files, in the terms of its record.
struct FiledMarker {
  char kind;
  char name[kNameStorage];
  int64_t position;
  int64_t line;
  int64_t column;
};

// Receives what a lint finds, in text order; notes follow the finding they belong to.
class LintSink {
 public:
  virtual ~LintSink() = default;
  virtual void Report(const Finding& finding) = 0;
  // Every marker line up to orvcat's first stop, or to the end of a text it completes.
  virtual void Filed(const FiledMarker&) {}
};

// "cut-name", "top-limit" and so on.
const char* FindingKindName(FindingKind kind);
const char* SeverityName(Severity severity);

}  // namespace orvcat::lint
