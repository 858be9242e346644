/*
 * Builds the text of a one-line status display from ready-made parts, and the part that tells the
 * reading position.
 */
#include "view/status_line.h"

#include <cstddef>

namespace orvcat::view {
namespace {

constexpr const char* kLead = " ";
constexpr const char* kGap = " | ";

}  // namespace

std::string StatusLine(const std::vector<std::string>& parts, int cols) {
  const size_t width = cols > 0 ? static_cast<size_t>(cols) : 0;
  std::string line = kLead;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string next = (i == 0 ? "" : kGap) + parts[i];
    if (i > 0 && line.size() + next.size() > width) break;
    line += next;
  }
  if (line.size() > width) line.resize(width);
  return line;
}

std::string PositionPart(int first, int bottom, int lines) {
  if (lines <= 0) return "line 0/0";
  // Widened before the multiplication, since an int would overflow once bottom passes 21,474,836.
  // The division rounds down: 2 of 3 lines gives 66%.
  return "line " + std::to_string(first) + "/" + std::to_string(lines) + ", " +
         std::to_string(static_cast<long long>(bottom) * 100 / lines) + "%";
}

}  // namespace orvcat::view
