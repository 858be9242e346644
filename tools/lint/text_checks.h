// The checks of a text as a whole: CR-only line ends, hidden markers, passed-over lines.
#pragma once

#include <cstdint>

#include "lint/text_reads.h"

namespace orvcat::lint {

struct Lint;

// A line that begins like a marker line, "|m|", "|X|", "||M|" or one behind blanks, but
// which the run passes over. Table rules ("|---|", "| a |") have no letter right after the '|'.
void CheckPassedOver(Lint& lint, const TextRead& read);

// Where the first CR of a text without any LF stands, its lines ended by CR alone; -1 when
// the text has a LF, or no CR before its end, or cannot be read again (a pipe). Reads up to
// the first LF, so little of a text with LFs.
int64_t FirstCrOfCrLines(Lint& lint, TextSource& source);

// Warns, at its first CR, that a text whose lines end in CR alone is one line to orvcat.
bool NoteCrLines(Lint& lint, int64_t first_cr);

// Warns about each marker in read that a lone CR hides from orvcat.
void CheckHiddenMarkers(Lint& lint, const TextRead& read);

}  // namespace orvcat::lint
