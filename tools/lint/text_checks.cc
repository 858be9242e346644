/*
 * Warns of marker lines that a run would lose. Two checks look at one read at a time: how its line
 * begins, and whether a '|' and a kind letter follow a lone CR inside it. The third scans a whole
 * text ahead for CRs without any LF, and the offset it returns places one warning for that text.
 * The scan reads into the look-ahead buffer of the shared lint state and overwrites what stood
 * there.
 */
#include "lint/text_checks.h"

#include <cstring>
#include <string_view>

#include "lint/lint_state.h"
#include "scan/read_rules.h"

namespace orvcat::lint {
namespace {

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

}  // namespace

// Expects a read that filed no item: a "|M|" in column 1 would be told that 'M' is no kind letter.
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
  // A read that ends right after the letter counts as a line that ends there, so a last "|x"
  // without a LF is warned of, while "|word" is not.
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

int64_t FirstCrOfCrLines(Lint& lint, TextSource& source) {
  if (source.Size() < 0) return -1;
  char* buffer = lint.s.ahead.buffer;
  int64_t first_cr = -1;
  for (int64_t offset = 0;;) {
    const long n = source.ReadAt(buffer, sizeof lint.s.ahead.buffer, offset);
    if (n <= 0) return first_cr;
    const auto size = static_cast<size_t>(n);
    const void* sub = std::memchr(buffer, kEndOfText, size);
    // Only the bytes before the end-of-text byte count: a LF behind it does not make this a text
    // with LFs.
    const size_t end =
        sub == nullptr ? size : static_cast<size_t>(static_cast<const char*>(sub) - buffer);
    // Tested before the CR, since one LF rules out even a CR found in an earlier chunk.
    if (std::memchr(buffer, '\n', end) != nullptr) return -1;
    if (first_cr < 0) {
      if (const void* cr = std::memchr(buffer, '\r', end)) {
        first_cr = offset + (static_cast<const char*>(cr) - buffer);
      }
    }
    if (sub != nullptr) return first_cr;
    offset += n;
  }
}

bool NoteCrLines(Lint& lint, int64_t first_cr) {
  // The text is one line, so a column is its offset plus 1: in "ab\r" the CR at offset 2 stands in
  // column 3.
  Say(lint, Severity::kWarning, FindingKind::kCrLineEnds, {1, first_cr + 1},
      "the lines of this text end in CR alone, and no LF: orvcat, which reads up to a LF, reads "
      "the whole text as one line and files only the marker lines that begin a read of %d "
      "characters",
      kReadLength);
  return true;
}

void CheckHiddenMarkers(Lint& lint, const TextRead& read) {
  if (!read.crInside) return;
  for (int j = NextHiddenMarker(read, 0); j >= 0; j = NextHiddenMarker(read, j + 1)) {
    // When the '|' is the read's last character, its kind letter is the first byte after the read.
    const char kind = j + 1 < read.length ? read.text[j + 1] : read.after;
    WarnWithLetter(lint, FindingKind::kLoneCr, {read.line, read.column + j}, "'|", kind,
                   "' follows a CR without a LF, where orvcat sees no line start: the item is "
                   "lost; end the line before it with CR LF or LF");
  }
}

}  // namespace orvcat::lint
