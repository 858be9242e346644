#include "lint/marker_shape.h"

#include <cstdio>
#include <cstring>

#include "lint/quoted_name.h"
#include "run/item_record.h"
#include "scan/read_rules.h"

namespace orvcat::lint {
namespace {

// The character i of read, which holds it: through a pointer, so that the compiler does not
// take an index made from a name's length for one that may run below the array.
char ByteAt(const TextRead& read, int i) {
  const char* text = read.text;
  return text[i];
}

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
bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
}

NameFault NameFaultOf(const char* name) {
  size_t n = std::strlen(name);
  if (n > 0 && name[n - 1] == '\n') --n;
  if (n == 0) return NameFault::kNone;
  bool blanks_only = true;
  for (size_t i = 0; i < n; ++i) {
    if (IsControl(name[i])) return NameFault::kControl;
    blanks_only = blanks_only && name[i] == ' ';
  }
  if (blanks_only) return NameFault::kOnlyBlanks;
  if (name[0] == ' ') return NameFault::kLeadingBlank;
  if (name[n - 1] == ' ') return NameFault::kTrailingBlanks;
  return NameFault::kNone;
}

// What the fault of name does, in the message's words.
void FormNameFault(NameFault fault, const char* name, char* out, size_t size) {
  const size_t n = std::strlen(name);
  const bool unclosed = n > 0 && name[n - 1] == '\n';
  switch (fault) {
    case NameFault::kControl: {
      size_t i = 0;
      while (!IsControl(name[i])) ++i;
      const auto byte = static_cast<unsigned char>(name[i]);
      if (byte == '\r') {
        std::snprintf(out, size,
                      "holds a CR (0x0D) without a LF, which a reader takes for a line end and "
                      "orvcat for a character of the name; in its place, close the name with a "
                      "'|' and end the line with CR LF");
      } else if (byte == '\t') {
        // Blanks at a name's edge draw a warning of their own; one blank inside keeps the
        // words apart as the tab did.
        size_t lead = 0;
        while (lead < n && name[lead] == '\t') ++lead;
        size_t trail = unclosed ? n - 1 : n;
        const size_t end = trail;
        while (trail > lead && name[trail - 1] == '\t') --trail;
        int inner = 0;
        for (size_t k = lead; k < trail; ++k) inner += name[k] == '\t';
        const size_t edge = lead + (end - trail);
        const char* fix = edge > 0 && inner > 0
                              ? "take out the tabs at its edges and write one blank in place of "
                                "each other tab"
                          : edge > 1  ? "take out the tabs"
                          : edge == 1 ? "take out the tab"
                          : inner > 1 ? "write one blank in place of each"
                                      : "write one blank in its place";
        std::snprintf(out, size,
                      "holds a tab (0x09), a control byte that a reader sees as blanks; %s", fix);
      } else {
        std::snprintf(out, size,
                      "holds %s (0x%02X), a control byte that a reader does not see; take it out",
                      byte == 0x7F ? "a DEL" : "a control byte", byte);
      }
      return;
    }
    case NameFault::kOnlyBlanks:
      std::snprintf(out, size, "is blanks only, which a reader sees as no name");
      return;
    case NameFault::kLeadingBlank:
      std::snprintf(out, size,
                    "begins with a blank, so it sorts before every letter; decide whether it "
                    "should sort first, and if not, take out the blank");
      return;
    case NameFault::kTrailingBlanks:
      std::snprintf(out, size, "%s, which a reader does not see",
                    unclosed ? "has blanks before its line feed" : "ends in blanks");
      return;
    case NameFault::kNone:
      break;
  }
  out[0] = '\0';
}

// Whether the cell text[from..to) makes a name that draws no warning: 1 to 12 characters,
// none a control, no blank at either edge.
bool IsCleanCell(const char* text, int from, int to) {
  if (to <= from || to - from > kNameMax || text[from] == ' ' || text[to - 1] == ' ') return false;
  for (int i = from; i < to; ++i) {
    if (IsControl(text[i])) return false;
  }
  return true;
}

// The marker line that read, whose third character is not '|', was likely meant to be, such
// as "|M|Overtime|" for "|M |Overtime|" and "|M|x|" for "|Mx|": the kind letter, a '|' and
// the first cell, taken after the blanks behind the letter and their bar, or from the third
// character on. False when its cell would draw a warning or more cells follow it.
bool LikelyMarker(const TextRead& read, char* out, size_t size) {
  int from = 2;
  if (read.text[2] == ' ') {
    while (from < read.length && read.text[from] == ' ') ++from;
    if (from < read.length && read.text[from] == kMarkerBar) ++from;
  }
  int to = from;
  while (!EndsRead(read, to) && read.text[to] != '\r' && read.text[to] != kMarkerBar) ++to;
  if (!IsCleanCell(read.text, from, to)) return false;
  if (!EndsRead(read, to) && read.text[to] == kMarkerBar && CellsFollow(read, to)) return false;
  if (!EndsRead(read, to) && read.text[to] == '\r') return false;
  std::snprintf(out, size, "|%c|%.*s|", read.text[1], to - from, read.text + from);
  return true;
}

}  // namespace

MarkerShape DescribeMarkerShape(const TextRead& read, const char* name) {
  MarkerShape shape{};
  const char kind = read.text[1];
  const Quoted quoted(name);
  const int close = kNameStart + static_cast<int>(std::strlen(name));
  // A NUL ends the name, or stands as the third character, where a reader sees the name begin.
  const int nul = read.text[2] == '\0' && read.length > 2 ? 2
                  : close < read.length && close < kNameStart + kNameMax && read.text[close] == '\0'
                      ? close
                      : -1;
  if (nul >= 0) {
    shape.found = true;
    shape.kind = FindingKind::kNulInMarker;
    std::snprintf(shape.message, sizeof shape.message,
                  "a NUL byte, which a reader does not see, stands at column %d of this marker "
                  "line: orvcat files it as %c item %s%s; %s",
                  nul + 1, kind, quoted.text,
                  nul == close ? ", its name ended by the NUL" : ", its name begun after it",
                  // "|N\0Keys|" means N "KEYS", which "|NKeys|" would not give.
                  nul == 2 && read.text[kNameStart] != kMarkerBar ? "put a '|' in place of the NUL"
                                                                  : "remove the NUL");
    return shape;
  }
  if (!EndsRead(read, 2) && read.text[2] != kMarkerBar) {
    const bool fourth = !EndsRead(read, kNameStart);
    shape.found = true;
    shape.kind = FindingKind::kKindWithoutBar;
    shape.tableRow = IsTableRowWithoutBar(read);
    char likely[kNameMax + 8];
    char marker[kNameMax + 64] = "";
    if (!shape.tableRow && LikelyMarker(read, likely, sizeof likely)) {
      std::snprintf(marker, sizeof marker, "for the marker line, write the line as '%s'; ", likely);
    }
    std::snprintf(shape.message, sizeof shape.message,
                  "the third character is '%s', not '|': orvcat files this line as %c item %s, "
                  "whose name begins at the fourth character%s%s%s; %sfor a table row, put a "
                  "blank right after its first '|'",
                  ShownByte(read.text[2]).text, kind, quoted.text, fourth ? " ('" : "",
                  fourth ? ShownByte(read.text[kNameStart]).text : "", fourth ? "')" : "", marker);
    return shape;
  }
  // A CR in the name ends the line to a reader, and the cells after it are another line's.
  if (close < read.length && ByteAt(read, close) == kMarkerBar && CellsFollow(read, close) &&
      std::strchr(name, '\r') == nullptr) {
    shape.found = true;
    shape.kind = FindingKind::kExtraCells;
    shape.tableRow = IsWholeLine(read);
    std::snprintf(shape.message, sizeof shape.message,
                  "more cells follow the name on this line: orvcat files it as %c item %s and "
                  "reads nothing after the name; for a table row, put a blank right after its "
                  "first '|'",
                  kind, quoted.text);
    return shape;
  }
  const NameFault fault = NameFaultOf(name);
  if (fault == NameFault::kNone) return shape;
  shape.found = true;
  shape.kind = fault == NameFault::kControl ? FindingKind::kControlInName : FindingKind::kBlankName;
  char what[224];
  FormNameFault(fault, name, what, sizeof what);
  std::snprintf(shape.message, sizeof shape.message, "the name of this %c item, stored as %s, %s",
                kind, quoted.text, what);
  return shape;
}

}  // namespace orvcat::lint
