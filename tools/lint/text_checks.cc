#include "lint/text_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "lint/lint_state.h"
#include "lint/quoted_name.h"
#include "lint/unseen_name.h"
#include "run/marker_name.h"
#include "scan/read_rules.h"
#include "scan/text_tail.h"

namespace orvcat::lint {
namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// "an" before the kind letters said with a vowel first, "a" before the others.
const char* ArticleOf(char kind) {
  return std::strchr("AMNS", kind) != nullptr ? "an" : "a";
}

// Whether text[k] of read ends its line, or stands past it.
bool AtLineEnd(const TextRead& read, int k) {
  if (k >= read.length) return !read.lineGoesOn;
  return read.text[k] == '\n' || read.text[k] == '\r';
}

// A character that fills a keyboard row's cell: a letter, a digit or punctuation.
bool IsKeyCap(char c) {
  return c > ' ' && c < '\x7F' && c != kMarkerBar;
}

// The cells of one key cap each from the '|' at text[i] to the line's end, as in
// "|Z|X|C|V|,|.|"; 0 when the line holds anything else.
int SingleCharCells(const TextRead& read, int i) {
  int cells = 0;
  for (;;) {
    if (AtLineEnd(read, i)) return cells;  // "|Q|W" ends without a bar
    if (read.text[i] != kMarkerBar) return 0;
    if (AtLineEnd(read, i + 1)) return cells;
    if (!IsKeyCap(read.text[i + 1]) ||
        !(AtLineEnd(read, i + 2) || read.text[i + 2] == kMarkerBar)) {
      return 0;
    }
    ++cells;
    i += 2;
  }
}

// Whether a cell with more than blanks and bars follows the cell that begins at the fourth
// character: "|a|s|d|" but not "|m|x|" or "|m|x| |".
bool CellsAfterName(const TextRead& read) {
  int k = kNameStart;
  while (!AtLineEnd(read, k) && read.text[k] != kMarkerBar) {
    // The line goes on past the read: more may follow there, as in a table's row.
    if (++k >= read.length) return true;
  }
  for (++k; !AtLineEnd(read, k); ++k) {
    if (read.text[k] != ' ' && read.text[k] != kMarkerBar) return true;
  }
  return false;
}

// Warns that the bytes read.text[0..bar), among them one a reader does not see, keep the
// marker line that follows them from orvcat.
void WarnUnseenLead(Lint& lint, const TextRead& read, int bar, TextPlace at) {
  int first = 0;
  while (!IsUnseenByte(read.text[first])) ++first;
  char name[kNameStorage];
  ReadMarkerName(read.text + bar, read.length - bar, name);
  char lost[kMessageStorage];
  FormLostItem(lint, read.text[bar + 1], name, lost, sizeof lost);
  Say(lint, Severity::kWarning, FindingKind::kControlBeforeMarker, at,
      "%s stands before '|%c' at the start of this line, where a reader does not see it: orvcat "
      "passes over the line, so %s; delete %s before the '|'",
      UnseenName(read.text[first]).text, read.text[bar + 1], lost,
      bar == 1 ? "that byte" : "what stands");
}

// Whether the first n bytes of a text look like UTF-16: its byte order mark, or a NUL in
// every other byte, as the characters of a Latin text take.
bool LooksLikeUtf16(const char* bytes, long n) {
  if (n >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    return true;
  }
  if (n < 8) return false;
  long nuls_even = 0;
  long nuls_odd = 0;
  for (long i = 0; i < n; ++i) (i % 2 == 0 ? nuls_even : nuls_odd) += bytes[i] == '\0';
  const long half = n / 2;
  return (nuls_odd * 10 >= half * 9 && nuls_even * 10 < half) ||
         (nuls_even * 10 >= half * 9 && nuls_odd * 10 < half);
}

// The warning's text after the letter, for a '|' behind the blanks and tabs text[0..n); with
// the fix when the letter is a kind letter, which makes a marker line in column 1.
std::string_view BehindLeadText(const char* text, int n, bool with_fix) {
  constexpr std::string_view kFix = "; take out what stands before the '|'";
  bool blanks = false;
  bool tabs = false;
  for (int i = 0; i < n; ++i) (text[i] == '\t' ? tabs : blanks) = true;
  const std::string_view said =
      blanks && tabs ? "' behind leading blanks and tabs: a marker line begins in column 1, so "
                       "orvcat passes over this line; take out what stands before the '|'"
      : tabs         ? "' behind leading tabs: a marker line begins in column 1, so orvcat passes "
                       "over this line; take out what stands before the '|'"
                     : "' behind leading blanks: a marker line begins in column 1, so orvcat "
                       "passes over this line; take out what stands before the '|'";
  return with_fix ? said : said.substr(0, said.size() - kFix.size());
}

// "||" and a kind letter and '|' at a line start: a marker line with one bar too many.
bool IsDoubledBar(const TextRead& read) {
  return read.length >= 4 && read.text[0] == kMarkerBar && read.text[1] == kMarkerBar &&
         IsKindLetter(read.text[2]) && read.text[3] == kMarkerBar;
}

// The byte i of read, or the byte after it for i at its end.
char ByteOfRead(const TextRead& read, int i) {
  return i < read.length ? read.text[i] : i == read.length ? read.after : '\0';
}

// The index past the lead bytes of read from i on: blanks, tabs and bytes a reader does not
// see, which keep a '|' after them from beginning a marker line.
int HiddenLeadEnd(const TextRead& read, int i) {
  while (i < read.length && IsLeadByte(read.text[i])) ++i;
  return i;
}

// How a message names the lead bytes text[0..n): the first byte a reader does not see, or
// the blanks and tabs.
struct LeadName {
  char text[32];
  LeadName(const char* lead, int n) {
    int blanks = 0;
    int tabs = 0;
    for (int i = 0; i < n; ++i) {
      if (IsUnseenByte(lead[i])) {
        std::snprintf(text, sizeof text, "%s", UnseenName(lead[i]).text);
        return;
      }
      (lead[i] == '\t' ? tabs : blanks) += 1;
    }
    std::snprintf(text, sizeof text, "%s",
                  blanks > 0 && tabs > 0 ? "blanks and tabs"
                  : tabs > 1             ? "tabs"
                  : tabs == 1            ? "a tab"
                  : blanks > 1           ? "blanks"
                                         : "a blank");
  }
};

}  // namespace

void CheckPassedOver(Lint& lint, const TextRead& read) {
  if (!read.lineStart) return;
  const TextPlace at = PlaceOf(read);
  if (IsDoubledBar(read)) {
    WarnWithLetter(lint, FindingKind::kDoubledBar, at, "'||", read.text[2],
                   "|' begins with two bars, so orvcat passes over this line and the item is "
                   "lost; a marker line begins with one");
    return;
  }
  int i = 0;
  bool unseen = false;
  while (i < read.length && IsLeadByte(read.text[i])) {
    unseen = unseen || IsUnseenByte(read.text[i]);
    ++i;
  }
  if (i + 1 >= read.length || read.text[i] != kMarkerBar) return;
  const char letter = read.text[i + 1];
  if (unseen) {
    if (IsKindLetter(letter)) WarnUnseenLead(lint, read, i, at);
    return;
  }
  if (!IsLetter(letter)) return;
  const char after = i + 2 < read.length ? read.text[i + 2] : '\n';
  if (after != '|' && after != '\n') return;
  const bool kind_in_either_case = IsKindLetter(UpperCase(letter));
  // A keyboard table's row, "|Q|W|E|R|" or "|Z|X|C|,|.|", is passed over as its author means.
  if (!kind_in_either_case && SingleCharCells(read, i) >= 2) return;
  if (i > 0) {
    WarnWithLetter(lint, FindingKind::kPassedOver, at, "'|", letter,
                   BehindLeadText(read.text, i, IsKindLetter(letter)));
    return;
  }
  // "|a|s|d|f|" may be a keyboard row as well as an A item mistyped.
  if (kind_in_either_case && CellsAfterName(read)) {
    Say(lint, Severity::kWarning, FindingKind::kAmbiguousRow, at,
        "'%c' is no kind letter (kinds are upper case), so orvcat passes over this line, as it "
        "should a table row; if %s %c item was meant, write '%c' and end the line after the "
        "name",
        letter, ArticleOf(UpperCase(letter)), UpperCase(letter), UpperCase(letter));
    return;
  }
  WarnWithLetter(lint, FindingKind::kPassedOver, at, "'", letter,
                 "' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat passes "
                 "over this line");
}

void FormLostItem(const Lint& lint, char kind, const char* name, char* out, size_t size) {
  const Quoted item(name);
  const Counts& c = lint.c;
  if (kind == 'T') {
    if (c.groupOpen) {
      std::snprintf(out, size, "T item %s is lost, and the M items after it join group %s",
                    item.text, Quoted(c.head.name).text);
    } else {
      std::snprintf(out, size, "T item %s is lost, and the M items after it belong to no T item",
                    item.text);
    }
  } else if (kind == 'M' && c.groupOpen) {
    std::snprintf(out, size, "M item %s is lost from group %s", item.text,
                  Quoted(c.head.name).text);
  } else {
    std::snprintf(out, size, "%c item %s is lost", kind, item.text);
  }
}

void CheckTextStart(Lint& lint, TextSource& source) {
  lint.utf16 = false;
  if (source.Size() < 0) return;
  char start[512];
  long n = 0;
  while (n < static_cast<long>(sizeof start)) {
    const long got = source.ReadAt(start + n, sizeof start - static_cast<size_t>(n), n);
    if (got <= 0) break;
    n += got;
  }
  lint.utf16 = LooksLikeUtf16(start, n);
  constexpr char kBom[] = "\xEF\xBB\xBF";
  constexpr long kBomLength = sizeof kBom - 1;
  if (n < kBomLength + 2 || std::memcmp(start, kBom, kBomLength) != 0) return;
  // What else stands between the mark and a marker: lead bytes, a second '|', a kind letter
  // in lower case; each makes the line one that orvcat passes over without the mark too.
  long bar = kBomLength;
  while (bar < n && IsLeadByte(start[bar])) ++bar;
  if (bar + 1 >= n || start[bar] != kMarkerBar) return;
  const bool doubled = bar == kBomLength && start[bar + 1] == kMarkerBar;
  const long letter = bar + (doubled ? 2 : 1);
  if (letter >= n || !IsKindLetter(UpperCase(start[letter]))) return;
  const char kind = UpperCase(start[letter]);
  char line[kReadLength + 1];
  const long from = doubled ? bar + 1 : bar;
  const int length = TakeLineStart(start + from, n - from, line);
  line[1] = kind;
  char name[kNameStorage];
  ReadMarkerName(line, length, name);
  char lost[kMessageStorage];
  FormLostItem(lint, kind, name, lost, sizeof lost);
  if (bar == kBomLength && !doubled && start[letter] == kind) {
    Say(lint, Severity::kWarning, FindingKind::kByteOrderMark, {1, 1, 0},
        "the text begins with a UTF-8 byte order mark (EF BB BF), which a reader does not see: "
        "orvcat takes it for the first characters of this line and passes over the line, so %s; "
        "save the text without a byte order mark",
        lost);
    return;
  }
  char more[64];
  if (doubled) {
    std::snprintf(more, sizeof more, "a second '|' before '|%c'", kind);
  } else if (bar > kBomLength) {
    std::snprintf(more, sizeof more, "%s before '|%c'",
                  LeadName(start + kBomLength, static_cast<int>(bar - kBomLength)).text,
                  start[letter]);
  } else {
    std::snprintf(more, sizeof more, "'|%c', a kind letter in lower case", start[letter]);
  }
  char fix[64];
  if (start[letter] != kind && bar > kBomLength) {
    std::snprintf(fix, sizeof fix, ", take out what stands before the '|' and write '%c'", kind);
  } else if (start[letter] != kind) {
    std::snprintf(fix, sizeof fix, " and write '%c'", kind);
  } else {
    std::snprintf(fix, sizeof fix, " and take out %s",
                  doubled ? "one '|'" : "what stands before the '|'");
  }
  Say(lint, Severity::kWarning, FindingKind::kByteOrderMark, {1, 1, 0},
      "the text begins with a UTF-8 byte order mark (EF BB BF), which a reader does not see, "
      "and %s: orvcat passes over the line, so %s; save the text without a byte order mark%s",
      more, lost, fix);
}

int64_t FirstCrOfCrLines(Lint& lint, TextSource& source) {
  if (source.Size() < 0) return -1;
  char* buffer = lint.s.scratch;
  int64_t first_cr = -1;
  int64_t end = INT64_MAX;  // the text's end, once orvcat's scan found it
  bool scanned_all = false;
  for (int64_t offset = 0;;) {
    if (!scanned_all && offset > 0 && source.Size() >= kRangedTextMin) {
      scanned_all = true;
      // A large text without a LF so far: orvcat's counted scan, at every core, tells whether
      // it has one, and where the text ends; only the first CR is looked for after that.
      PieceScanner<CountedReads>& scan = lint.s.ahead;
      StartPieceScanner(scan, source);
      MarkerRead read;
      PieceStep step;
      while ((step = NextMarkerRead(scan, &read)) == PieceStep::kMarker) {
      }
      const ScannedText scanned = TextScanned(scan);
      StopPieceScanner(scan);
      if (step == PieceStep::kEnd) {
        if (scanned.lineFeeds > 0) return -1;
        if (first_cr >= 0) return first_cr;
        end = scanned.end;
      }
    }
    const auto want = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(sizeof lint.s.scratch), end - offset));
    const long n = want == 0 ? 0 : source.ReadAt(buffer, want, offset);
    if (n <= 0) return first_cr;
    const auto size = static_cast<size_t>(n);
    const void* sub = std::memchr(buffer, kEndOfText, size);
    const size_t stop =
        sub == nullptr ? size : static_cast<size_t>(static_cast<const char*>(sub) - buffer);
    if (end == INT64_MAX && std::memchr(buffer, '\n', stop) != nullptr) return -1;
    if (first_cr < 0) {
      if (const void* cr = std::memchr(buffer, '\r', stop)) {
        first_cr = offset + (static_cast<const char*>(cr) - buffer);
        if (end != INT64_MAX) return first_cr;
      }
    }
    if (sub != nullptr) return first_cr;
    offset += n;
  }
}

bool NoteCrLines(Lint& lint, int64_t first_cr) {
  Say(lint, Severity::kWarning, FindingKind::kCrLineEnds, {1, first_cr + 1, first_cr},
      "the lines of this text end in CR alone, and no LF: orvcat, which reads up to a LF, reads "
      "the whole text as one line and files only the marker lines that begin a read of %d "
      "characters",
      kReadLength);
  return true;
}

void CheckHiddenMarkers(Lint& lint, const TextRead& read) {
  if (!read.crInside) return;
  for (int cr = 0; cr + 1 < read.length; ++cr) {
    if (read.text[cr] != '\r') continue;
    const int lead_end = HiddenLeadEnd(read, cr + 1);
    if (lead_end >= read.length || read.text[lead_end] != kMarkerBar) continue;
    const bool doubled = lead_end == cr + 1 && ByteOfRead(read, lead_end + 1) == kMarkerBar;
    const char kind = ByteOfRead(read, lead_end + (doubled ? 2 : 1));
    if (!IsKindLetter(UpperCase(kind))) continue;
    // "Totals follow.\r|Sum|": a table row, which orvcat passes over as its author means and
    // a line end before it would make a marker line.
    const char after_kind = ByteOfRead(read, lead_end + (doubled ? 3 : 2));
    if (after_kind != kMarkerBar && after_kind != '\n' && after_kind != '\r' &&
        after_kind != '\0') {
      continue;
    }
    const TextPlace at{read.line, read.column + cr + 1, read.start + cr + 1};
    const bool lower = kind != UpperCase(kind);
    if (lead_end == cr + 1 && !doubled && !lower) {
      WarnWithLetter(lint, FindingKind::kLoneCr, at, "'|", kind,
                     "' follows a CR without a LF, where orvcat sees no line start: the item is "
                     "lost; end the line before it with CR LF or LF");
      continue;
    }
    // Hidden twice: the LF alone would leave a line that orvcat passes over all the same.
    char lead[48] = "";
    if (doubled) {
      std::snprintf(lead, sizeof lead, " and a second '|'");
    } else if (lead_end > cr + 1) {
      std::snprintf(lead, sizeof lead, " and %s",
                    LeadName(read.text + cr + 1, lead_end - cr - 1).text);
    }
    char fix[64] = "";
    const char* take_out = doubled ? "take out one '|'" : "take out what stands before the '|'";
    if (lead[0] != '\0' && lower) {
      std::snprintf(fix, sizeof fix, ", %s and write '%c'", take_out, UpperCase(kind));
    } else if (lower) {
      std::snprintf(fix, sizeof fix, " and write '%c'", UpperCase(kind));
    } else {
      std::snprintf(fix, sizeof fix, " and %s", take_out);
    }
    Say(lint, Severity::kWarning, FindingKind::kLoneCr, at,
        "'|%c' follows a CR without a LF%s, where orvcat sees no line start: the item is lost; "
        "end the line before it with CR LF or LF%s",
        kind, lead, fix);
  }
}

}  // namespace orvcat::lint
