#include "lint/marker_line_checks.h"

#include <cstring>

#include "lint/lint_state.h"
#include "lint/marker_shape.h"
#include "lint/quoted_name.h"
#include "run/item_limits.h"
#include "scan/read_rules.h"

namespace orvcat::lint {

// Whether the record of the marker read read stores an offset inside its line: the read is
// 80 characters without its LF, and the line goes on, if only with its line end. One rule
// for the line of exactly 80 characters, whose offset falls on its CR, and the longer ones.
bool OffsetInsideLine(const TextRead& read) {
  return read.length == kReadLength && read.text[kReadLength - 1] != '\n' &&
         (read.lineGoesOn || read.after == '\r' || read.after == '\n');
}

// What the author likely did not mean in the marker line of read, whose name is name: where
// the read begins, how it files its item (one warning at most), and what became of the name.
void CheckMarkerLine(Lint& lint, const char* name, const TextRead& read, TextPlace at) {
  const char kind = read.text[1];
  const int name_length = static_cast<int>(std::strlen(name));
  if (!read.lineStart && !lint.oneLine) {
    Say(lint, Severity::kWarning, FindingKind::kMidLineMarker, at,
        "'|%c' begins a read here, in the middle of a long line that orvcat reads %d "
        "characters at a time, and orvcat files it as %c item %s",
        kind, kReadLength, kind, Quoted(name).text);
  } else if (OffsetInsideLine(read) && !lint.oneLine) {
    Say(lint, Severity::kWarning, FindingKind::kLongMarkerLine, at,
        "marker line of %d characters or more: orvcat reads %d characters at a time, its line "
        "end counted, so the %c item's offset %lld falls inside the line, at column %lld; "
        "shorten the line to %d characters",
        kReadLength, kReadLength, kind, static_cast<long long>(read.position),
        static_cast<long long>(read.column + kReadLength), kReadLength - 1);
  }
  if (read.lineStart) {
    const MarkerShape shape = DescribeMarkerShape(read, name);
    if (shape.found) {
      SayShape(lint, shape, at);
      // That warning names what is stored, cut or empty as it may be.
      if (shape.kind == FindingKind::kKindWithoutBar || shape.kind == FindingKind::kNulInMarker)
        return;
    }
  }
  if (name_length == 0) {
    Say(lint, Severity::kWarning, FindingKind::kEmptyName, at, "%c item without a name", kind);
    return;
  }
  if (name[name_length - 1] == '\n') {
    Say(lint, Severity::kWarning, FindingKind::kUnclosedName, at,
        "no '|' closes the name of this %c item, so its name %s ends in a line feed", kind,
        Quoted(name).text);
    return;
  }
  constexpr int kNameEnd = 3 + kNameMax;
  if (name_length < kNameMax || read.length <= kNameEnd) return;
  int lost_end = kNameEnd;
  while (lost_end < read.length && std::strchr("|\n", read.text[lost_end]) == nullptr &&
         read.text[lost_end] != '\0' && lost_end - kNameEnd < kNameMax) {
    ++lost_end;
  }
  if (lost_end == kNameEnd) return;
  char lost[kNameStorage] = {};
  std::memcpy(lost, read.text + kNameEnd, static_cast<size_t>(lost_end - kNameEnd));
  const bool more = lost_end < read.length && std::strchr("|\n", read.text[lost_end]) == nullptr &&
                    read.text[lost_end] != '\0';
  Say(lint, Severity::kWarning, FindingKind::kCutName, at,
      "the name of this %c item is cut at 12 characters: %s is kept, %s%s is lost", kind,
      Quoted(name).text, Quoted(lost).text, more ? "..." : "");
}

}  // namespace orvcat::lint
