#pragma once

// Helpers of the orvcat-lint tests: texts made of many marker lines, and runs of orvcat-lint.
// Header-only, since the binary's path is a compile definition of each test executable.

#include <string>
#include <vector>

#include "support/run_binary.h"

namespace orvcat::testing {

// count marker lines "|KIND|PREFIXnn|" (nn from first on, two digits at least), CR LF ended.
inline std::string MarkerLines(char kind, const std::string& prefix, int count, int first = 1) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    text += std::string("|") + kind + "|" + prefix + number + "|\r\n";
  }
  return text;
}

// Runs orvcat-lint in dir with args.
inline BinaryRun RunLint(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return RunBinary(ORVCAT_LINT_BINARY, dir.path(), "", argv.data());
}

}  // namespace orvcat::testing
