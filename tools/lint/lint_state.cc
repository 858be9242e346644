#include "lint/lint_state.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "run/stop_texts.h"

namespace orvcat::lint {
namespace {

// A finding at at, its message still to be written. Not zero-filled: the message is written
// over it, and a text may hold a finding on every line.
Finding FindingAt(Severity severity, FindingKind kind, const TextPlace& at) {
  Finding finding;
  finding.line = at.line;
  finding.column = at.column;
  finding.severity = severity;
  finding.kind = kind;
  finding.tableRow = false;
  return finding;
}

// The UTF-8 bytes that byte takes once an editor has decoded it as columns says.
int Utf8Length(ColumnEncoding columns, unsigned char byte) {
  if (byte < 0x80 || columns == ColumnEncoding::kBytes) return 1;
  if (columns == ColumnEncoding::kLatin1) return 2;
  // The PC character set's symbols from U+0800 up: the box drawing and block symbols, and a few.
  if ((byte >= 0xB0 && byte <= 0xDF) || byte == 0x9E || byte == 0xA9 || byte == 0xEC ||
      byte == 0xEF || byte == 0xF0 || (byte >= 0xF2 && byte <= 0xF5) || byte == 0xF7 ||
      byte == 0xF9 || byte == 0xFB || byte == 0xFC || byte == 0xFE) {
    return 3;
  }
  return 2;
}

// The column of at in the text decoded as lint.columns and encoded in UTF-8: the bytes before
// at on its line are read again and counted. The byte column where they cannot be read.
int64_t EncodedColumn(const Lint& lint, const TextPlace& at) {
  if (lint.columns == ColumnEncoding::kBytes || at.line == 0 || at.column <= 1 ||
      lint.source == nullptr || lint.source->Size() < 0) {
    return at.column;
  }
  char bytes[4096];
  int64_t column = 1;
  for (int64_t from = at.offset - (at.column - 1); from < at.offset;) {
    const auto want = static_cast<size_t>(std::min<int64_t>(sizeof bytes, at.offset - from));
    const long n = lint.source->ReadAt(bytes, want, from);
    if (n <= 0) return at.column;
    for (long i = 0; i < n; ++i) {
      column += Utf8Length(lint.columns, static_cast<unsigned char>(bytes[i]));
    }
    from += n;
  }
  return column;
}

// Copies text to to in moves of 16 bytes, the last one ending at text's end, and returns the
// end of the copy. g++ makes a copy of a length it can bound a rep movsq, whose start took a
// third of WarnWithLetter's time on a text with a warning on every line.
char* CopyText(char* to, std::string_view text) {
  constexpr size_t kMove = 16;
  const size_t n = text.size();
  if (n < kMove) {
    for (size_t i = 0; i < n; ++i) to[i] = text[i];
    return to + n;
  }
  for (size_t i = 0; i + kMove <= n; i += kMove) std::memcpy(to + i, text.data() + i, kMove);
  std::memcpy(to + n - kMove, text.data() + n - kMove, kMove);
  return to + n;
}

void Tell(Lint& lint, Finding& finding, const TextPlace& at) {
  const bool of_record = lint.recordKind != '\0' && finding.line == lint.recordAt.line &&
                         finding.column == lint.recordAt.column;
  finding.recordKind = of_record ? lint.recordKind : '\0';
  if (of_record) {
    std::memcpy(finding.recordName, lint.recordName, sizeof finding.recordName);
  } else {
    finding.recordName[0] = '\0';
  }
  finding.column = EncodedColumn(lint, at);
  if (finding.severity == Severity::kError) ++lint.summary.errors;
  if (finding.severity == Severity::kWarning) ++lint.summary.warnings;
  lint.sink.Report(finding);
}

}  // namespace

void Say(Lint& lint, Severity severity, FindingKind kind, const TextPlace& at, const char* format,
         ...) {
  Finding finding = FindingAt(severity, kind, at);
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(finding.message, sizeof finding.message, format, args);
  va_end(args);
  finding.length = length < 0 ? 0 : std::min(length, kMessageStorage - 1);
  if (length < 0) finding.message[0] = '\0';
  Tell(lint, finding, at);
}

void WarnWithLetter(Lint& lint, FindingKind kind, const TextPlace& at, std::string_view before,
                    char letter, std::string_view after) {
  Finding finding = FindingAt(Severity::kWarning, kind, at);
  // Cut as vsnprintf cuts, though the messages given fit.
  const size_t room = kMessageStorage - 1;
  before = before.substr(0, room);
  after = after.substr(0, room - before.size() - (before.size() < room ? 1 : 0));
  char* end = CopyText(finding.message, before);
  if (before.size() < room) *end++ = letter;
  end = CopyText(end, after);
  *end = '\0';
  finding.length = static_cast<int>(end - finding.message);
  Tell(lint, finding, at);
}

void SayShape(Lint& lint, const MarkerShape& shape, const TextPlace& at) {
  Finding finding = FindingAt(Severity::kWarning, shape.kind, at);
  const size_t length = std::min(std::strlen(shape.message), sizeof finding.message - 1);
  std::memcpy(finding.message, shape.message, length);
  finding.message[length] = '\0';
  finding.length = static_cast<int>(length);
  finding.tableRow = shape.tableRow;
  Tell(lint, finding, at);
}

void Break(Lint& lint, FindingKind kind, RunStop stop, TextPlace at, const char* sentence) {
  if (lint.c.stopped) {
    Say(lint, Severity::kError, kind, at, "%s", sentence);
    return;
  }
  lint.c.stopped = true;
  const StopValues values{"", static_cast<int16_t>(lint.c.limits.a),
                          static_cast<int32_t>(lint.c.limits.t), ""};
  char text[kStopTextStorage];
  FormFirstStopLine(stop, values, text);
  const size_t n = std::strlen(text);
  const bool ends_sentence = n > 0 && text[n - 1] == '.';
  Say(lint, Severity::kError, kind, at, "orvcat stops here: %s%s%s", text,
      ends_sentence ? " " : ". ", sentence);
}

void ReportOverLimit(Lint& lint, FindingKind kind, RunStop stop, TextPlace at, const OverLimit& o) {
  const bool named = !lint.c.stopped && o.named[0] != '\0';
  char sentence[kMessageStorage];
  std::snprintf(sentence, sizeof sentence, "%s takes %s to %lld%s%s%s, %lld past the limit of %d%s",
                o.subject, o.what, static_cast<long long>(o.count), named ? " (" : "",
                named ? o.named : "", named ? ")" : "", static_cast<long long>(o.count - o.max),
                o.max, o.where);
  Break(lint, kind, stop, at, sentence);
}

NamedItem Named(char kind, const char* name, TextPlace at) {
  NamedItem item{};
  std::memcpy(item.name, name, sizeof item.name);
  item.kind = kind;
  item.line = at.line;
  item.column = at.column;
  item.offset = at.offset;
  return item;
}

}  // namespace orvcat::lint
