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

// The columns of the CRs without a LF after the name in read, of which something other
// than CRs follows within the read, as "12 and 58"; their count, 0 for none.
int LoneCrColumns(const char* name, const TextRead& read, char* out, size_t size) {
  const int from = kNameStart + static_cast<int>(std::strlen(name));
  int content_end = read.length;
  while (content_end > from &&
         (read.text[content_end - 1] == '\r' || read.text[content_end - 1] == '\n')) {
    --content_end;
  }
  constexpr int kShown = 3;
  long long shown[kShown];
  int count = 0;
  for (int i = from; i < content_end; ++i) {
    if (read.text[i] != '\r') continue;
    if (count < kShown) shown[count] = read.column + i;
    ++count;
  }
  if (count == 1) std::snprintf(out, size, "%lld", shown[0]);
  if (count == 2) std::snprintf(out, size, "%lld and %lld", shown[0], shown[1]);
  if (count == 3) std::snprintf(out, size, "%lld, %lld and %lld", shown[0], shown[1], shown[2]);
  if (count > 3) {
    std::snprintf(out, size, "%lld, %lld, %lld and %d more", shown[0], shown[1], shown[2],
                  count - kShown);
  }
  return count;
}

// Warns that the offset of the marker line of read falls inside its line, with what makes
// the line long and what to do: a LF after each lone CR that makes it long, a line end after
// the name, or, for a table row or a name without its '|', what to decide.
void CheckLongMarkerLine(Lint& lint, const char* name, const TextRead& read,
                         const MarkerShape& shape, TextPlace at) {
  const char kind = read.text[1];
  const auto offset = static_cast<long long>(read.position);
  const auto column = static_cast<long long>(read.column + kReadLength);
  char columns[64];
  const int crs = LoneCrColumns(name, read, columns, sizeof columns);
  if (crs > 0) {
    Say(lint, Severity::kWarning, FindingKind::kLongMarkerLine, at,
        "marker line of %d characters or more to orvcat, which reads on past the CR%s without a "
        "LF at column%s %s: the %c item's offset %lld falls inside the line, at column %lld; "
        "put a LF after %s",
        kReadLength, crs > 1 ? "s" : "", crs > 1 ? "s" : "", columns, kind, offset, column,
        crs > 1 ? "each of those CRs" : "that CR");
    return;
  }
  const char* close = static_cast<const char*>(std::memchr(
      read.text + kNameStart, kMarkerBar, static_cast<size_t>(read.length - kNameStart)));
  // Cells after the name, or a word after the kind letter: a wide table row, which no cut
  // of the line makes a marker line as its author meant.
  const bool row = shape.tableRow || (shape.found && (shape.kind == FindingKind::kKindWithoutBar ||
                                                      shape.kind == FindingKind::kExtraCells));
  const char* fix = row ? "it reads as a table row: decide whether it is one, as the warning that "
                          "follows says, or a marker line, which then ends after its name's '|'"
                    : close != nullptr ? "end the line after the name's '|'"
                                       : "decide where the marker line ends: orvcat takes only its "
                                         "first 79 characters and its line end as one read";
  Say(lint, Severity::kWarning, FindingKind::kLongMarkerLine, at,
      "marker line of %d characters or more: orvcat reads %d characters at a time, its line "
      "end counted, so the %c item's offset %lld falls inside the line, at column %lld; %s",
      kReadLength, kReadLength, kind, offset, column, fix);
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
  const MarkerShape shape = read.lineStart ? DescribeMarkerShape(read, name) : MarkerShape{};
  if (!read.lineStart && !lint.oneLine) {
    Say(lint, Severity::kWarning, FindingKind::kMidLineMarker, at,
        "'|%c' begins a read here, in the middle of a long line that orvcat reads %d "
        "characters at a time, and orvcat files it as %c item %s",
        kind, kReadLength, kind, Quoted(name).text);
  } else if (OffsetInsideLine(read) && !lint.oneLine) {
    CheckLongMarkerLine(lint, name, read, shape, at);
  }
  if (shape.found) {
    SayShape(lint, shape, at);
    // That warning names what is stored, cut or empty as it may be.
    if (shape.kind == FindingKind::kKindWithoutBar || shape.kind == FindingKind::kNulInMarker)
      return;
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
