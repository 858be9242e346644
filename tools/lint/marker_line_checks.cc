#include "lint/marker_line_checks.h"

#include <cstdio>
#include <cstring>

#include "lint/lint_state.h"
#include "lint/marker_shape.h"
#include "lint/quoted_name.h"
#include "run/item_limits.h"
#include "scan/read_rules.h"

namespace orvcat::lint {
namespace {

// Warns when CRs without a LF stand after the name of the marker line of read, which fits
// one read: an editor that ends a line at a lone CR shows the topic beginning there, but
// orvcat reads on to the LF and stores the offset after it.
void CheckCrAfterName(Lint& lint, const char* name, const TextRead& read, TextPlace at) {
  if (!read.crInside || lint.oneLine || !read.lineStart || OffsetInsideLine(read)) return;
  // A CR inside the stored name has its own warning, which names the name it makes.
  const int from = kNameStart + static_cast<int>(std::strlen(name));
  // CRs with nothing but the line end after them move nothing to the next line.
  int content_end = read.length;
  while (content_end > from &&
         (read.text[content_end - 1] == '\r' || read.text[content_end - 1] == '\n')) {
    --content_end;
  }
  int first = -1;
  int more = 0;
  for (int i = from; i < content_end; ++i) {
    if (read.text[i] != '\r') continue;
    if (first < 0) {
      first = i;
    } else {
      ++more;
    }
  }
  if (first < 0) return;
  const char kind = read.text[1];
  const bool ends_line = read.text[read.length - 1] == '\n';
  char where[48];
  if (ends_line) {
    std::snprintf(where, sizeof where, "the start of line %lld",
                  static_cast<long long>(read.line + 1));
  } else {
    std::snprintf(where, sizeof where, "the end of the text");
  }
  char others[32] = "";
  if (more > 0) std::snprintf(others, sizeof others, ", and %d more after it", more);
  Say(lint, Severity::kWarning, FindingKind::kCrInMarkerLine, at,
      "a CR without a LF stands at column %lld of this marker line%s, where an editor may end "
      "the line: orvcat reads on to the %s and files %c item %s at offset %lld, %s, so its "
      "topic begins there; put a LF after %s",
      static_cast<long long>(read.column + first), others, ends_line ? "LF" : "end", kind,
      Quoted(name).text, static_cast<long long>(read.position), where,
      more > 0 ? "each of those CRs" : "that CR");
}

}  // namespace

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
  CheckCrAfterName(lint, name, read, at);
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
