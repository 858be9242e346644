// orvcat-lint's command line.
#pragma once

#include "common/command_line.h"
#include "lint/lint_run.h"
#include "lint/warning_filter.h"

namespace orvcat::lint {

inline constexpr char kProgramName[] = "orvcat-lint";

struct LintOptions {
  tools::ToolCommand command;  // what to do, the TEXT operands in order, what was wrong
  bool languageServer;         // --lsp alone (by any prefix that names it), also with "--stdio"
  bool json;
  bool summary;
  bool off[kFindingKinds];  // the warning kinds -W no-KIND turned off, by FindingKind
  ColumnEncoding columns;   // what the findings' columns count (--encoding)
};

// Reads the command line in GNU style: options anywhere before "--", each also by a prefix that
// names it alone, then TEXT... ("-" for standard input). --help and --version act as soon as
// they are met; so does the first wrong argument, a wrong warning kind among them. --lsp
// goes with nothing but the "--stdio" that some clients add after it.
LintOptions ParseLintOptions(int argc, const char* const* argv);

// The text of --help.
const char* UsageText();

}  // namespace orvcat::lint
