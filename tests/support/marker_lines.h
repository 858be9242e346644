// Numbered marker lines for test texts.
#pragma once

#include <string>

namespace orvcat::testing {

// count marker lines "|KIND|PREFIXnn|", CR LF ended, numbered from first on with at least
// digits digits.
std::string MarkerLines(char kind, const std::string& prefix, int count, int first = 1,
                        int digits = 2);

}  // namespace orvcat::testing
