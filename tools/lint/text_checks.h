// The checks of a text as a whole: CR-only line ends, hidden markers, passed-over lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/read_policy.h"
#include "scan/text_source.h"

namespace orvcat::lint {

struct Lint;

// A line that begins like a marker line, "|m|", "|X|", "||M|" or one behind blanks, but
// which the run passes over. Table rules ("|---|", "| a |") have no letter right after the '|'.
void CheckPassedOver(Lint& lint, const TextRead& read);

// "T item "TWO" is lost, and the M items after it join group "ONE"": what orvcat loses with
// the marker line of kind and name that it does not see, in a message.
void FormLostItem(const Lint& lint, char kind, const char* name, char* out, size_t size);

// Looks at the first bytes of source, a text read at any offset: notes whether it looks like
// UTF-16, and warns of a UTF-8 byte order mark that hides its first marker line.
void CheckTextStart(Lint& lint, TextSource& source);

// Where the first CR of a text without any LF stands, its lines ended by CR alone; -1 when
// the text has a LF, or no CR before its end, or cannot be read again (a pipe). Reads up to
// the first LF, so little of a text with LFs.
int64_t FirstCrOfCrLines(Lint& lint, TextSource& source);

// Warns, at its first CR, that a text whose lines end in CR alone is one line to orvcat.
bool NoteCrLines(Lint& lint, int64_t first_cr);

// Warns about each marker in read that a lone CR hides from orvcat.
void CheckHiddenMarkers(Lint& lint, const TextRead& read);

}  // namespace orvcat::lint
