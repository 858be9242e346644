/*
 * Builds numbered marker lines in a loop, zero-padding each number: with digits 2, 9 becomes 09,
 * while 100 keeps its three digits.
 */
#include "support/marker_lines.h"

#include <cstdio>

namespace orvcat::testing {

std::string MarkerLines(char kind, const std::string& prefix, int count, int first, int digits) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", digits, i);
    text += std::string("|") + kind + "|" + prefix + number + "|\r\n";
  }
  return text;
}

}  // namespace orvcat::testing
