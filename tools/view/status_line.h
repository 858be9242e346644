// The reader's status line: its parts laid out left to right, whole, as many as fit.
#pragma once

#include <string>
#include <vector>

namespace orvcat::view {

// The parts after a blank, " | " between them, whole parts dropped from the right until the
// line is at most cols wide; the first part stays, cut at cols only when it alone is wider.
std::string StatusLine(const std::vector<std::string>& parts, int cols);

// "line 12/40, 30%": the first line shown of lines, and how much of the text the last line
// shown (bottom) reaches, as a pager says it. "line 0/0" for a topic of no lines.
std::string PositionPart(int first, int bottom, int lines);

}  // namespace orvcat::view
