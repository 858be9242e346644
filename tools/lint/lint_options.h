#pragma once

#include "common/command_line.h"

namespace orvcat::lint {

inline constexpr char kProgramName[] = "orvcat-lint";

struct LintOptions {
  tools::ToolCommand command;  // what to do, the TEXT operands in order, what was wrong
  bool json;
  bool summary;
};

// Reads the command line in GNU style: options anywhere before "--", then TEXT...
// --help and --version act as soon as they are met; so does the first wrong argument.
LintOptions ParseLintOptions(int argc, const char* const* argv);

// The text of --help.
const char* UsageText();

}  // namespace orvcat::lint
