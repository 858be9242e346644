#include "lint/marker_line_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "lint/lint_state.h"
#include "lint/marker_shape.h"
#include "lint/quoted_name.h"
#include "run/item_limits.h"
#include "scan/read_rules.h"

namespace orvcat::lint {
namespace {

// The length of the well-formed UTF-8 sequence that begins at s, of at most n bytes; 0 when
// none does. Lead bytes 0xC2 to 0xF4, with the second byte's narrower ranges after 0xE0,
// 0xED, 0xF0 and 0xF4, which leave out overlong forms, surrogates and code points past
// U+10FFFF.
int Utf8SequenceAt(const unsigned char* s, int n) {
  const unsigned lead = s[0];
  const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
  if (length == 0 || length > n) return 0;
  const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (s[1] < low || s[1] > high) return 0;
  for (int k = 2; k < length; ++k) {
    if (s[k] < 0x80 || s[k] > 0xBF) return 0;
  }
  return length;
}

// The typographic characters whose plain forms say the same in a name.
struct PlainForm {
  const char* utf8;
  const char* plain;
};
constexpr PlainForm kPlainForms[] = {
    {"\xE2\x80\x99", "'"}, {"\xE2\x80\x98", "'"}, {"\xE2\x80\x9C", "\""},  {"\xE2\x80\x9D", "\""},
    {"\xE2\x80\x93", "-"}, {"\xE2\x80\x94", "-"}, {"\xE2\x80\xA6", "..."},
};

const PlainForm* PlainFormOf(const char* sequence, int length) {
  for (const PlainForm& form : kPlainForms) {
    if (static_cast<int>(std::strlen(form.utf8)) == length &&
        std::memcmp(form.utf8, sequence, static_cast<size_t>(length)) == 0) {
      return &form;
    }
  }
  return nullptr;
}

// Warns when the stored name holds UTF-8 characters: the DOS screen shows each of their bytes
// as a symbol of the PC character set, and the cut at 12 counts those bytes.
void CheckUtf8Name(Lint& lint, const char* name, char kind, TextPlace at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name);
  const int n = static_cast<int>(std::strlen(name));
  bool any = false;
  bool all_plain = true;
  char fix[160] = "write ";
  int forms = 0;
  const PlainForm* said[kNameMax] = {};
  for (int i = 0; i < n;) {
    const int length = bytes[i] >= 0x80 ? Utf8SequenceAt(bytes + i, n - i) : 0;
    if (length == 0) {
      ++i;
      continue;
    }
    any = true;
    const PlainForm* form = PlainFormOf(name + i, length);
    if (form == nullptr) all_plain = false;
    bool known = false;
    for (int k = 0; k < forms; ++k) known = known || said[k] == form;
    if (form != nullptr && !known) said[forms++] = form;
    i += length;
  }
  if (!any) return;
  char screen[kNameStorage * 3] = "";
  size_t shown = 0;
  for (int i = 0; i < n && name[i] != '\n'; ++i) {
    const Cp437Symbol& symbol = Cp437SymbolOf(bytes[i]);
    std::memcpy(screen + shown, symbol.bytes, symbol.length);
    shown += symbol.length;
  }
  screen[shown] = '\0';
  if (all_plain) {
    for (int k = 0; k < forms; ++k) {
      const size_t used = std::strlen(fix);
      // A double quote is quoted in single quotes.
      const char quote = said[k]->plain[0] == '"' ? '\'' : '"';
      const char* separator = k == 0 ? "" : k + 1 == forms ? " and " : ", ";
      std::snprintf(fix + used, sizeof fix - used, "%s\"%s\" as %c%s%c", separator, said[k]->utf8,
                    quote, said[k]->plain, quote);
    }
  } else {
    std::snprintf(fix, sizeof fix,
                  "decide which characters of the PC character set to write in their place");
  }
  Say(lint, Severity::kWarning, FindingKind::kUtf8InName, at,
      "the name of this %c item, stored as %s, holds UTF-8 bytes: the DOS screen shows it as "
      "\"%s\", and orvcat cuts names at %d bytes, not characters; %s",
      kind, Quoted(name).text, screen, kNameMax, fix);
}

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

// Whether the 0x1A that ends the text stands inside the name of read, before its '|', with
// more of the name after it: the name is cut there. The usual 0x1A at the end of a DOS text
// cuts nothing; what follows it cannot be looked at in a pipe.
bool CutByEndOfText(Lint& lint, int name_length, const TextRead& read) {
  // Nothing follows a read that the end of the text ends.
  if (read.after != '\0' || name_length >= kNameMax || read.text[read.length - 1] == '\n' ||
      lint.source == nullptr || lint.source->Size() < 0) {
    return false;
  }
  const auto after_name = static_cast<size_t>(std::max(read.length - kNameStart, 0));
  if (std::memchr(read.text + kNameStart, kMarkerBar, after_name) != nullptr) return false;
  char end = '\0';
  if (lint.source->ReadAt(&end, 1, read.position) != 1 || end != kEndOfText) return false;
  char next = '\0';
  if (lint.source->ReadAt(&next, 1, read.position + 1) != 1) return false;
  return std::strchr("|\r\n\x1A", next) == nullptr;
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
    // No edit of the line says whether its author meant a marker there: a wide table row
    // whose cell happens to begin at a read, or a marker line that lost its line end.
    Say(lint, Severity::kWarning, FindingKind::kMidLineMarker, at,
        "'|%c' begins a read here, in the middle of a long line that orvcat reads %d "
        "characters at a time, and orvcat files it as %c item %s; decide whether the line "
        "should be shorter than %lld characters or its '|' at column %lld moved",
        kind, kReadLength, kind, Quoted(name).text, static_cast<long long>(read.column),
        static_cast<long long>(read.column));
    // A T item opens a group, and the M items after it move into it.
    if (kind == 'T') NoteMsTaken(lint, at);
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
  CheckUtf8Name(lint, name, kind, at);
  if (CutByEndOfText(lint, name_length, read)) {
    Say(lint, Severity::kWarning, FindingKind::kEarlyEnd, at,
        "a 0x1A byte, which a reader does not see, ends the text inside the name of this %c "
        "item: orvcat files it as %s and reads nothing after it; remove the 0x1A",
        kind, Quoted(name).text);
    return;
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
