// The tools' answer to a wrong command line, as the tests expect it.
#pragma once

// The tools' answer to a wrong command line, as the tests of both expect it. Header-only, as
// it checks with GoogleTest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.h"

namespace orvcat::testing {

// A command line that a tool refuses, and what it says is wrong.
struct UsageCase {
  std::vector<std::string> args;
  std::string error;
};

// Runs program (named name in its messages) on each case: status 2, nothing on standard
// output, and "NAME: ERROR" and the pointer to --help on standard error.
inline void ExpectUsageErrors(const std::string& program, const std::string& name,
                              const std::vector<UsageCase>& cases) {
  TempDir dir;
  for (const UsageCase& c : cases) {
    const BinaryRun run = RunBinary(program, dir.path(), "", c.args);
    EXPECT_EQ(run.status, 2) << c.error;
    EXPECT_EQ(run.err,
              name + ": " + c.error + "\nTry '" + name + " --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace orvcat::testing
