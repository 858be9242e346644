#include "lint/marker_shape.h"

#include <cstdio>
#include <cstring>

#include "lint/quoted_name.h"
#include "scan/read_rules.h"

namespace orvcat::lint {
namespace {

// Where the name of a marker read begins: its fourth character.

bool EndsRead(const TextRead& read, int i) {
  return i >= read.length || read.text[i] == '\n' || read.text[i] == '\0';
}

// Whether cells follow the '|' at close: a '|' behind something other than blanks and bars,
// before a CR, which ends the line to a reader if not to orvcat.
bool CellsFollow(const TextRead& read, int close) {
  bool filled = false;
  for (int i = close + 1; !EndsRead(read, i) && read.text[i] != '\r'; ++i) {
    const char c = read.text[i];
    if (c == kMarkerBar && filled) return true;
    if (c != ' ' && c != kMarkerBar) filled = true;
  }
  return false;
}

// Whether a blank after the first '|' moves no other read of the line of read: the line
// begins and ends in read, so only the LF can be pushed into a read of its own.
bool IsWholeLine(const TextRead& read) {
  return read.lineStart && !read.lineGoesOn;
}

// Whether the line of read, whose third character is not '|', is surely a table row: the
// kind letter begins a word, as in "|Number | Kind |", and more cells follow the one that
// holds the name. "|M |Overtime|" and "|TxSafety|" read as marker lines mistyped.
bool IsTableRowWithoutBar(const TextRead& read) {
  if (!IsWholeLine(read) || static_cast<unsigned char>(read.text[2]) <= ' ') return false;
  int close = kNameStart;
  while (!EndsRead(read, close) && read.text[close] != '\r' && read.text[close] != kMarkerBar) {
    ++close;
  }
  return read.text[close] == kMarkerBar && CellsFollow(read, close);
}

enum class NameFault { kNone, kControl, kOnlyBlanks, kLeadingBlank, kTrailingBlanks };

// What makes a stored name read wrongly; the LF that ends an unclosed name is not looked at.
NameFault NameFaultOf(const char* name) {
  size_t n = std::strlen(name);
  if (n > 0 && name[n - 1] == '\n') --n;
  if (n == 0) return NameFault::kNone;
  bool blanks_only = true;
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(name[i]) < 0x20) return NameFault::kControl;
    blanks_only = blanks_only && name[i] == ' ';
  }
  if (blanks_only) return NameFault::kOnlyBlanks;
  if (name[0] == ' ') return NameFault::kLeadingBlank;
  if (name[n - 1] == ' ') return NameFault::kTrailingBlanks;
  return NameFault::kNone;
}

const char* NameFaultText(NameFault fault) {
  switch (fault) {
    case NameFault::kControl:
      return "holds a control byte, which a reader does not see";
    case NameFault::kOnlyBlanks:
      return "is blanks only, which a reader sees as no name";
    case NameFault::kLeadingBlank:
      return "begins with a blank, so it sorts before every letter";
    case NameFault::kTrailingBlanks:
      return "ends in blanks, which a reader does not see";
    case NameFault::kNone:
      break;
  }
  return "";
}

}  // namespace

MarkerShape DescribeMarkerShape(const TextRead& read, const char* name) {
  MarkerShape shape{};
  const char kind = read.text[1];
  const Quoted quoted(name);
  if (!EndsRead(read, 2) && read.text[2] != kMarkerBar) {
    const bool fourth = !EndsRead(read, kNameStart);
    shape.found = true;
    shape.kind = FindingKind::kKindWithoutBar;
    shape.tableRow = IsTableRowWithoutBar(read);
    std::snprintf(shape.message, sizeof shape.message,
                  "the third character is '%s', not '|': orvcat files this line as %c item %s, "
                  "whose name begins at the fourth character%s%s%s; a table row that must not "
                  "become an item begins with a blank or another character, as '| Number |'",
                  ShownByte(read.text[2]).text, kind, quoted.text, fourth ? " ('" : "",
                  fourth ? ShownByte(read.text[kNameStart]).text : "", fourth ? "')" : "");
    return shape;
  }
  const int close = kNameStart + static_cast<int>(std::strlen(name));
  if (close < read.length && read.text[close] == kMarkerBar && CellsFollow(read, close)) {
    shape.found = true;
    shape.kind = FindingKind::kExtraCells;
    shape.tableRow = IsWholeLine(read);
    std::snprintf(shape.message, sizeof shape.message,
                  "more cells follow the name on this line: orvcat files it as %c item %s and "
                  "reads nothing after the name; a table row that must not become an item "
                  "begins with a blank, as '| %c | ... |'",
                  kind, quoted.text, kind);
    return shape;
  }
  const NameFault fault = NameFaultOf(name);
  if (fault == NameFault::kNone) return shape;
  shape.found = true;
  shape.kind = fault == NameFault::kControl ? FindingKind::kControlInName : FindingKind::kBlankName;
  std::snprintf(shape.message, sizeof shape.message, "the name of this %c item, stored as %s, %s",
                kind, quoted.text, NameFaultText(fault));
  return shape;
}

}  // namespace orvcat::lint
