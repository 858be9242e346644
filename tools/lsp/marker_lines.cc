/*
 * Finds marker lines and the stopping error in a finished TextCheck, returning pointers into it
 * that last only as long as it stays unchanged.
 */
#include "lsp/marker_lines.h"

#include <algorithm>
#include <cstring>

namespace orvcat::lsp {

const FiledLine* FiledAtPosition(const TextCheck& check, int64_t position) {
  // Marker lines are filed in text order, so their positions rise.
  const auto at = std::lower_bound(
      check.filed.begin(), check.filed.end(), position,
      [](const FiledLine& line, int64_t wanted) { return line.position < wanted; });
  // With positions 5 and 20, a search for 13 lands on 20 and gives null.
  return at != check.filed.end() && at->position == position ? &*at : nullptr;
}

const LintFinding* StopFinding(const TextCheck& check) {
  return check.stop ? &*check.stop : nullptr;
}

std::string ShownName(const char* name, BufferEncoding encoding) {
  std::string shown;
  AppendShown(shown, name, encoding);
  if (shown.find_first_not_of(' ') != std::string::npos) return shown;
  return '"' + shown + '"';
}

}  // namespace orvcat::lsp
