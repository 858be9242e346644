// The checks of one filed marker line: where its read begins, its shape, its name.
#pragma once

#include "scan/read_policy.h"

namespace orvcat::lint {

struct Lint;
struct TextPlace;

// Whether the record of the marker read read stores an offset inside its line: the read is
// 80 characters without its LF, and the line goes on, if only with its line end.
bool OffsetInsideLine(const TextRead& read);

// Warns of what the author likely did not mean in the marker line of read, filed at at with
// the stored name name: where the read begins, how it files its item, what became of the name.
void CheckMarkerLine(Lint& lint, const char* name, const TextRead& read, TextPlace at);

}  // namespace orvcat::lint
