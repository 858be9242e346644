#pragma once

#include <vector>

#include "common/command_line.h"

namespace orvcat::lint {

inline constexpr char kProgramName[] = "orvcat-lint";

enum class LintAction {
  kLint,        // lint the texts
  kHelp,        // --help
  kVersion,     // --version
  kUsageError,  // the command line is wrong; error says how
};

struct LintOptions {
  LintAction action;
  bool json;
  bool summary;
  std::vector<const char*> texts;  // the TEXT operands, in order
  char error[tools::kOptionErrorStorage];
};

// Reads the command line in GNU style: options anywhere before "--", then TEXT...
// --help and --version act as soon as they are met; so does the first wrong argument.
LintOptions ParseLintOptions(int argc, const char* const* argv);

// The text of --help.
const char* UsageText();

}  // namespace orvcat::lint
