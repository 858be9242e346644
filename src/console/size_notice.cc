#include "console/size_notice.h"

namespace orvcat {
namespace {

// A wording: the program's name or not, before the columns, between columns and rows, after
// the rows.
struct Wording {
  bool named;
  const char* before;
  const char* between;
  const char* after;
};

// Longest first. Each shorter one still says the size needed and the size found, so the line
// never wraps: a wrapped line scrolls the top row away on a terminal of few rows.
constexpr Wording kWordings[] = {
    {true, " needs at least 80 columns and 25 rows; now ", " columns, ", " rows."},
    {true, " needs 80 columns, 25 rows; now ", " columns, ", " rows."},
    {true, " needs 80x25; now ", "x", "."},
    {false, "80x25 needed: ", "x", ""},
};

size_t Length(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

size_t Digits(int value) {
  size_t n = 1;
  for (; value >= 10; value /= 10) ++n;
  return n;
}

size_t Append(const char* text, char* to, size_t at) {
  for (size_t i = 0; text[i] != '\0'; ++i) to[at++] = text[i];
  return at;
}

size_t AppendNumber(int value, char* to, size_t at) {
  const size_t n = Digits(value);
  for (size_t i = n; i > 0; --i, value /= 10) to[at + i - 1] = static_cast<char>('0' + value % 10);
  return at + n;
}

}  // namespace

size_t ComposeSizeNotice(const char* program, int cols, int rows, char* to) {
  if (cols < 0) cols = 0;
  if (rows < 0) rows = 0;
  char name[kSizeNoticeProgramMax + 1];
  size_t name_length = 0;
  for (; program[name_length] != '\0' && name_length < kSizeNoticeProgramMax; ++name_length) {
    name[name_length] = program[name_length];
  }
  name[name_length] = '\0';
  const Wording* chosen = &kWordings[sizeof kWordings / sizeof kWordings[0] - 1];
  for (const Wording& wording : kWordings) {
    const size_t length = (wording.named ? name_length : 0) + Length(wording.before) +
                          Digits(cols) + Length(wording.between) + Digits(rows) +
                          Length(wording.after);
    if (length <= static_cast<size_t>(cols)) {
      chosen = &wording;
      break;
    }
  }
  size_t n = chosen->named ? Append(name, to, 0) : 0;
  n = Append(chosen->before, to, n);
  n = AppendNumber(cols, to, n);
  n = Append(chosen->between, to, n);
  n = AppendNumber(rows, to, n);
  n = Append(chosen->after, to, n);
  return n < static_cast<size_t>(cols) ? n : static_cast<size_t>(cols);
}

}  // namespace orvcat
