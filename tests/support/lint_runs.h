// Runs of orvcat-lint in the tests.
#pragma once

// Runs of orvcat-lint in the tests. Header-only, since the binary's path is a compile
// definition of each test executable.

#include <string>
#include <vector>

#include "support/run_binary.h"

namespace orvcat::testing {

// Runs orvcat-lint in dir with args.
inline BinaryRun RunLint(const TempDir& dir, const std::vector<std::string>& args) {
  return RunBinary(ORVCAT_LINT_BINARY, dir.path(), "", args);
}

}  // namespace orvcat::testing
